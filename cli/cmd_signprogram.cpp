// orbelin sign-program --key PRIVATE.pem IN OUT: the publisher's side of signed
// program files. Writes IN with the signature trailer to OUT (see
// core/signature.h and docs/signing.md). orbelin verify-program --key
// PUBLIC.pem FILE makes the check the program makes before it starts a
// received file.

#include "cli/commands.h"
#include "core/error.h"
#include "core/signature.h"

#include <QFile>
#include <QSaveFile>

namespace
{
const char kUsage[] = "sign-program --key PRIVATE.pem IN OUT";
const char kVerifyUsage[] = "verify-program --key PUBLIC.pem FILE";

// --key VALUE and the plain arguments; false on an unknown option.
bool parseKeyAndFiles(const QStringList &args, QString *keyPath, QStringList *files)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--key") && i + 1 < args.size())
            *keyPath = args.at(++i);
        else if (!a.startsWith(QLatin1String("--")))
            *files << a;
        else
            return false;
    }
    return !keyPath->isEmpty();
}

int runSignProgram(const QStringList &args, QTextStream &, QTextStream &err)
{
    QString keyPath;
    QStringList files;
    if (!parseKeyAndFiles(args, &keyPath, &files) || files.size() != 2) {
        err << "usage: orbelin " << kUsage << '\n';
        return 2;
    }
    QFile key(keyPath), in(files.at(0));
    if (!key.open(QIODevice::ReadOnly)) {
        err << "orbelin sign-program: cannot read " << keyPath << ": " << key.errorString() << '\n';
        return 1;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        err << "orbelin sign-program: cannot read " << files.at(0) << ": " << in.errorString() << '\n';
        return 1;
    }
    QByteArray pem = key.readAll();
    QByteArray signedFile;
    try {
        signedFile = SignProgram(in.readAll(), pem);
    } catch (const AppError &e) {
        pem.fill('\0');
        err << "orbelin sign-program: " << e.detail() << '\n';
        return 1;
    }
    pem.fill('\0');
    // Written whole or not at all.
    QSaveFile out(files.at(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(signedFile) != signedFile.size() || !out.commit()) {
        err << "orbelin sign-program: cannot write " << files.at(1) << ": " << out.errorString() << '\n';
        return 1;
    }
    return 0;
}

int runVerifyProgram(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString keyPath;
    QStringList files;
    if (!parseKeyAndFiles(args, &keyPath, &files) || files.size() != 1) {
        err << "usage: orbelin " << kVerifyUsage << '\n';
        return 2;
    }
    const SignatureCheck check = VerifySignedProgram(files.at(0), keyPath);
    if (!check.ok) {
        err << "orbelin verify-program: " << check.reason << '\n';
        return 1;
    }
    out << files.at(0) << ": podpis souhlasí\n";
    return 0;
}
} // namespace

ORBELIN_CLI_COMMAND(signProgram, {"sign-program", kUsage,
                                  "append the publisher's signature to a program file (docs/signing.md)",
                                  &runSignProgram});
ORBELIN_CLI_COMMAND(verifyProgram,
                    {"verify-program", kVerifyUsage,
                     "check a signed program file against the publisher's public key", &runVerifyProgram});
