// Firebird UDR module "orbelin_pwd": the slow salted hash of local user
// passwords (USER_LOCAL.HESLO), computed inside the database so that the plain
// password never leaves it and no program can store it unhashed.
//
//   ORB_PWD_HASH(PWD)          -> "$argon2id$v=19$m=...,t=...,p=...$salt$hash"
//   ORB_PWD_VERIFY(PWD, HASH)  -> 1 when PWD matches HASH, else 0
//
// Argon2id of libsodium. The string carries its own parameters and salt, so
// the parameters may be raised later without invalidating stored hashes. The
// password arrives as UTF-8 (the SQL declaration asks the engine to convert),
// so the hash does not depend on the connection's character set.

#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper

// ibase.h defines FB_DLL_EXPORT, which the entry point macro needs.
#include <ibase.h>

#include <firebird/UdrCppEngine.h>
#include <sodium.h>

#include <cstring>

namespace
{

// Desktop login: one check per login, a few tenths of a second at most.
// libsodium's "interactive" limits: 2 passes over 64 MiB. LOGIN (db/schema.sql)
// renews every hash whose prefix is not "$argon2id$v=19$m=65536,t=2,p=1$":
// change the limits there too, in a new schema section.
//
// A running server keeps the module it loaded first: after a change of this
// file (new entry points above all) the server must be restarted.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Reports msg as the SQL error of the call.
[[noreturn]] void fail(FB_UDR_STATUS_TYPE *status, const char *msg)
{
    const ISC_STATUS vector[] = {isc_arg_gds, isc_random, isc_arg_string, reinterpret_cast<ISC_STATUS>(msg),
                                 isc_arg_end};
    status->setErrors(vector);
    throw ::Firebird::FbException(status);
}

void ensureSodium(FB_UDR_STATUS_TYPE *status)
{
    if (sodium_init() < 0)
        fail(status, "orbelin_pwd: libsodium cannot be initialised");
}

} // namespace

// The UDR macros open classes and functions: keep their own layout.
// clang-format off
FB_UDR_BEGIN_FUNCTION(pwd_hash)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(1020, 4), pwd));
    FB_UDR_MESSAGE(OutMessage, (FB_VARCHAR(128), hash));

    FB_UDR_EXECUTE_FUNCTION
    {
        (void)context;
        out->hashNull = FB_TRUE;
        out->hash.length = 0;
        if (in->pwdNull)
            return;
        ensureSodium(status);
        char buf[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(buf, in->pwd.str, in->pwd.length, kOpsLimit, kMemLimit) != 0)
            fail(status, "orbelin_pwd: the password hash needs more memory than is available");
        const size_t len = std::strlen(buf);
        std::memcpy(out->hash.str, buf, len);
        out->hash.length = static_cast<ISC_USHORT>(len);
        out->hashNull = FB_FALSE;
        sodium_memzero(buf, sizeof buf);
    }
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(pwd_verify)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(1020, 4), pwd)(FB_VARCHAR(128), hash));
    FB_UDR_MESSAGE(OutMessage, (FB_SMALLINT, ok));

    FB_UDR_EXECUTE_FUNCTION
    {
        (void)context;
        out->okNull = FB_FALSE;
        out->ok = 0;
        if (in->pwdNull || in->hashNull || in->hash.length == 0 || in->hash.length >= crypto_pwhash_STRBYTES)
            return;
        ensureSodium(status);
        char stored[crypto_pwhash_STRBYTES];
        std::memcpy(stored, in->hash.str, in->hash.length);
        stored[in->hash.length] = '\0';
        if (crypto_pwhash_str_verify(stored, in->pwd.str, in->pwd.length) == 0)
            out->ok = 1;
    }
FB_UDR_END_FUNCTION

FB_UDR_IMPLEMENT_ENTRY_POINT
// clang-format on
