// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Startup.h"

#include "AppIcon.h"
#include "Font.h"
#include "frmMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace kc::forms {

namespace {

// --help in the toolkit's language: Japanese unless the desktop's own
// language has translations of its own.
QString Description(const QString& language)
{
    return language.isEmpty() || language.startsWith(u"ja")
        ? QStringLiteral("積立貯金の最終金額・積立額・年利を計算します。")
        : QStringLiteral("Works out the final amount, installment or yearly rate of a regular savings plan.");
}

QString& LoadedLanguage()
{
    static QString language;
    return language;
}

void SetUpParser(QCommandLineParser& parser)
{
    parser.setApplicationDescription(Description(LoadedLanguage()));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("plan"),
                                 LoadedLanguage().isEmpty() || LoadedLanguage().startsWith(u"ja")
                                     ? QStringLiteral("開く計画ファイル (.kobuta)")
                                     : QStringLiteral("A plan file (.kobuta) to open"),
                                 QStringLiteral("[plan.kobuta]"));
}

} // namespace

void SetApplicationIdentity()
{
    // The binary's name: the window manager's class matches StartupWMClass.
    QCoreApplication::setApplicationName(QStringLiteral("kobutacalc"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KC_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kobutacalc.KobutaCalc"));
}

bool AsksForTextOnly(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    SetUpParser(parser);
    // The toolkit's own options are unknown here: with any of them, the
    // application object takes them off before the real reading.
    return parser.parse(arguments) &&
        (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
         parser.isSet(QStringLiteral("version")));
}

QString ProcessCommandLine(const QCoreApplication& app)
{
    QCommandLineParser parser;
    SetUpParser(parser);
    parser.process(app);
    // One plan opens; a desktop passes one file for %f.
    return parser.positionalArguments().value(0);
}

QString LoadToolkitTranslations(const QLocale& locale)
{
    static QPointer<QTranslator> installed;
    delete installed;
    LoadedLanguage().clear();

    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString name = QStringLiteral("qtbase");
    const QString separator = QStringLiteral("_");
    QString language;
    // load() also tries the bare "qtbase.qm"; there is none, so a language
    // without translations falls through to Japanese.
    if (translator->load(locale, name, separator, folder)) {
        // English has an empty catalogue that names no language.
        language = translator->language();
        if (language.isEmpty())
            language = QLocale::languageToCode(locale.language());
    } else if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), name, separator, folder)) {
        language = translator->language();
    } else {
        delete translator;
        return {};
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    LoadedLanguage() = language;
    return language;
}

void SetUpApplication()
{
    LoadToolkitTranslations();
    platform::InstallApplicationFont();
    QApplication::setWindowIcon(resources::AppIcon());
    // The program ends when its last window has closed, whichever it is.
    QApplication::setQuitOnLastWindowClosed(true);
}

void ShowMainWindow(const QString& planPath)
{
    frmMain* window = frmMain::Show();
    if (window && !planPath.isEmpty())
        window->OpenPlan(planPath);
}

} // namespace kc::forms
