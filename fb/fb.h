#pragma once
// The whole Firebird layer in one include.
#include "fb/database.h"
#include "fb/error.h"
#include "fb/scriptrunner.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
