// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the program sets up before its first window: the toolkit's own texts
// in the desktop's language or Japanese, the identity that the desktop entry
// and the window manager share, and the command line of the real program.

#include "Startup.h"
#include "ToolkitWarnings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The texts of a line edit's own context menu, without their shortcuts.
QStringList contextMenuTexts()
{
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    return texts;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { kc::testing::DropOffscreenRaiseWarning(); }
    void init() { kc::testing::FailOnWarnings(); }

    void toolkitTranslations_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("undo");
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << u"ja"_s << u"元に戻す(&U)"_s;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"de_DE"_s << u"&Rückgängig"_s;
        QTest::newRow("Brazilian Portuguese, a country's own catalogue")
            << QLocale(QLocale::Portuguese, QLocale::Brazil) << u"pt_BR"_s << u"&Desfazer"_s;
        QTest::newRow("English, an empty catalogue")
            << QLocale(QLocale::English, QLocale::UnitedStates) << u"en"_s << u"&Undo"_s;
        QTest::newRow("C locale -> Japanese") << QLocale::c() << u"ja"_s << u"元に戻す(&U)"_s;
        QTest::newRow("Swahili, no catalogue -> Japanese")
            << QLocale(QLocale::Swahili, QLocale::Kenya) << u"ja"_s << u"元に戻す(&U)"_s;
    }

    void toolkitTranslations()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, language);
        QFETCH(QString, undo);
        // Loaded twice: the second replaces the first instead of stacking on it.
        kc::forms::LoadToolkitTranslations(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(kc::forms::LoadToolkitTranslations(locale), language);
        QCOMPARE(contextMenuTexts().value(0), undo);
    }

    // The program's own set-up, in the tests' C locale: the toolkit's texts
    // are Japanese like the windows.
    void startUpSpeaksJapanese()
    {
        kc::forms::LoadToolkitTranslations(QLocale(QLocale::German, QLocale::Germany));
        kc::forms::SetUpApplication();
        QApplication::setQuitOnLastWindowClosed(false);
        QCOMPARE(contextMenuTexts(),
                 (QStringList{u"元に戻す(&U)"_s, u"やり直す(&R)"_s, u"切り取り(&T)"_s, u"コピー(&C)"_s,
                              u"貼り付け(&P)"_s, u"削除"_s, u"すべてを選択"_s}));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"キャンセル"_s);
    }

    // The window manager's class is the application's name; the launcher
    // ties a window to its entry by StartupWMClass and by the entry's file name.
    void identityMatchesDesktopEntry()
    {
        kc::forms::SetApplicationIdentity();
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(KC_VERSION));
        const QString entry = QStringLiteral(KC_PACKAGING_DIR "/") + QGuiApplication::desktopFileName() + u".desktop"_s;
        QVERIFY2(QFile::exists(entry), qPrintable(entry));
        QSettings desktop(entry, QSettings::IniFormat);
        desktop.beginGroup(u"Desktop Entry"_s);
        QCOMPARE(desktop.value(u"StartupWMClass"_s).toString(), QCoreApplication::applicationName());
        // The program, given the file that the file manager opens with it.
        QCOMPARE(desktop.value(u"Exec"_s).toString(), QCoreApplication::applicationName() + u" %f"_s);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The xcb platform without a display would abort: these rows prove
        // that --help and --version need none.
        const QString version = u"kobutacalc " KC_VERSION "\n"_s;
        QTest::newRow("--version") << QStringList{u"--version"_s} << u"xcb"_s << 0 << version << QString();
        QTest::newRow("-v") << QStringList{u"-v"_s} << u"xcb"_s << 0 << version << QString();
        QTest::newRow("--help") << QStringList{u"--help"_s} << u"xcb"_s << 0 << u"-v, --version"_s << QString();
        QTest::newRow("-h, in Japanese") << QStringList{u"-h"_s} << u"xcb"_s << 0 << u"積立貯金"_s << QString();
        QTest::newRow("toolkit option before --version")
            << QStringList{u"-style"_s, u"fusion"_s, u"--version"_s} << u"offscreen"_s << 0 << version << QString();
        QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << u"offscreen"_s << 1 << QString()
                                        << u"'frobnicate'"_s;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KC_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(20000));
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == status, qPrintable(stdErr));
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
