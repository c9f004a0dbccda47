// Builds the data files of the program folder from the readable sources in data/.
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "SeedCatalogue.h"
#include "shell/Passwords.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

// Exit status 2 marks a wrong command line; a failed build returns 1 from main.
int usage()
{
    std::fprintf(stderr, "usage: pelk-mkprogram language <messages.txt> <Language.xxx>\n"
                         "       pelk-mkprogram database <products.tsv> <pointcodes.tsv> <Pelk.db>\n"
                         "       pelk-mkprogram master-password <program folder>   (password on standard input)\n");
    return 2;
}

// Reads the whole file as UTF-8; a file that cannot be opened raises ErrFileNotFound, which main
// reports.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw common::PelkError(common::ErrFileNotFound, QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // args[0] is the program name, so the subcommand is args[1].
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return usage();
    try {
        // Each form needs its subcommand and its exact argument count; a known subcommand with the
        // wrong count falls through to usage.
        if (args[1] == QLatin1String("language") && args.size() == 4) {
            common::writeLanguageFile(common::parseMessageSource(readText(args[2])), args[3]);
            return 0;
        }
        if (args[1] == QLatin1String("master-password") && args.size() == 3) {
            QTextStream in(stdin);
            // Only the first line of standard input is read, with surrounding whitespace trimmed.
            shell::writeMasterPassword(common::paths::withTrailingSep(args[2]), in.readLine().trimmed());
            return 0;
        }
        if (args[1] == QLatin1String("database") && args.size() == 5) {
            // The output database is last on the command line but the first argument of
            // buildDatabase.
            seed::buildDatabase(args[4], args[2], args[3]);
            return 0;
        }
    } catch (const common::PelkError &e) {
        // Only PelkError is caught and reported.
        std::fprintf(stderr, "pelk-mkprogram: %s\n", e.what());
        return 1;
    }
    return usage();
}
