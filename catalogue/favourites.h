#pragma once
// The favourites files (".fav"): the logged-in local user's favourite goods
// written out ("Export oblíbených položek") and a file's goods added to the
// user's favourites ("Import oblíbených položek"). A file holds one goods code
// (KOD_ZBO, decimal digits) per line, each line ended by CR LF, in WIN1250
// (the codes are plain ASCII digits) and nothing else.
//
// File names come only from the file dialog. An import reads and checks the
// whole file first and stores its codes in one transaction: a file with a line
// that is no goods code, or a code the database refuses, imports nothing and
// says which line is wrong.

#include <QString>
#include <functional>

namespace fb
{
class Database;
} // namespace fb

class QWidget;
class TLoginUserInfo;

// The file dialog (tests replace it): save asks before overwriting and
// proposes the name; returns the chosen file, or "" when cancelled.
using FavouritesFileChooser = std::function<QString(QWidget *parent, bool save, const QString &proposed)>;
// Replaces the dialog; an empty function restores the real one.
void SetFavouritesFileChooser(FavouritesFileChooser chooser);

// Both show their outcome in a message box (nothing when the dialog was
// cancelled) and return true when a file was written or imported.
bool ExportFavourites(QWidget *parent, fb::Database &db, const TLoginUserInfo &user);
bool ImportFavourites(QWidget *parent, fb::Database &db, const TLoginUserInfo &user);
