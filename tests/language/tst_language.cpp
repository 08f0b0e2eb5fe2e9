/*
 * Checks the program's English, French and German from the translation files up to the drawn
 * screens. Table-driven tests compare the .ts files with what lupdate finds in the sources, the
 * plural forms, the locale chosen from the setting and the system, and the output of the real
 * binary run as a child process. The tests that need translated texts in this process hold a
 * Speaking object, which installs the translators for its scope. The screen test builds a real
 * Window on a seeded timetable and settings, brings up one screen per row, then looks for an
 * expected German text and for texts that do not fit. Settings and the timetable file are shared
 * by the tests, so init() resets both before each row.
 */
#include "testsupport.h"

#include "app/homewidget.h"
#include "app/language.h"
#include "app/process.h"
#include "app/window.h"
#include "campuscard/camiprowidget.h"
#include "campuscard/gaspardialog.h"
#include "map/mapwidget.h"
#include "metro/stationdialog.h"
#include "metro/tsolwidget.h"
#include "restaurants/favdishesdialog.h"
#include "restaurants/restodownloader.h"
#include "restaurants/restowidget.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "views/schedulewidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

using TestSupport::makeEvent;

// TS_DIR, like SOURCES_DIR, LUPDATE and VELMORA_BINARY further down, has to be defined by the
// build as a quoted string, because QStringLiteral accepts nothing but a literal.
const QString TranslationsDir = QStringLiteral(TS_DIR);

// While it lives, the program speaks as when started in `locale`: its texts, Qt's own and its
// dates; English again afterwards, as every test starts.
class Speaking
{
public:
    // The two translators are members because an installed QTranslator is used by the application
    // and not copied: they have to live as long as the texts are wanted. Bind the object to a
    // named variable; a temporary would undo everything at the end of its statement.
    explicit Speaking(const QLocale& locale)
    {
        // Announced before the call, since QTest matches messages as they arrive. It is also a
        // check: a test fails when an ignored message never comes, so speak() has to log exactly
        // this line, for English too.
        QTest::ignoreMessage(QtDebugMsg, "translation loaded");
        loaded = Startup::speak(locale, &texts, &qtTexts);
    }
    // Undoes what the constructor changed for the whole process. The default locale is set to
    // British English outright, not to whatever it was before, so nesting two of these objects
    // would leave the outer one with English dates.
    ~Speaking()
    {
        QCoreApplication::removeTranslator(&texts);
        QCoreApplication::removeTranslator(&qtTexts);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    Speaking(const Speaking&) = delete;
    Speaking& operator=(const Speaking&) = delete;

    // What Startup::speak() returned. Tests verify it first, so that a missing translation shows
    // up as such and not as a wrong text later on.
    bool loaded = false;

private:
    QTranslator texts;
    QTranslator qtTexts;
};

// What is wrong with the translation file `tsFile` once lupdate has brought a copy of it up to
// date with the program's sources, one line each: a text of the program without its translation
// (lupdate adds it unfinished), a translation of a text the program no longer has (lupdate keeps
// it as vanished or obsolete), an empty translation or plural form. `pluralOnly`: the file holds
// only the texts with a count.
QStringList translationProblems(const QString& tsFile, bool pluralOnly)
{
    // lupdate rewrites the file it is given, so it works on a copy here and the file in the source
    // tree stays as it is. The directory and the copy go away when the function returns.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QFileInfo(tsFile).fileName());
    if (!QFile::copy(tsFile, copy))
        return {QStringLiteral("cannot copy %1").arg(tsFile)};
    // Without locations lupdate leaves the source lines of each text out of the copy; the checks
    // below read only the context, the source text and the translation.
    QStringList arguments = {QStringLiteral("-locations"), QStringLiteral("none")};
    if (pluralOnly)
        arguments << QStringLiteral("-pluralonly");
    arguments << QStringLiteral(SOURCES_DIR) << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    // lupdate's errors go into the same stream as its output, so the one readAll() below can put
    // both in the failure message.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE), arguments);
    // waitForFinished() is false both when lupdate could not be started and when it runs longer
    // than two minutes. The exit status is tested before the code because the code means nothing
    // after a crash.
    if (!lupdate.waitForFinished(120000) || lupdate.exitStatus() != QProcess::NormalExit || lupdate.exitCode() != 0)
        return {QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAll())};

    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("lupdate wrote no %1").arg(copy)};
    QStringList problems;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QString type;
    // The translations of the current message: one entry for a plain text, one for each plural
    // form for a text with a count. It is emptied at each message, so a message without any
    // translation ends with an empty list.
    QStringList forms;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // In a .ts file the name element stands at the head of a context, before its messages,
            // so the value read here holds for the messages that follow until the next context.
            if (xml.name() == u"name") {
                context = xml.readElementText();
            } else if (xml.name() == u"message") {
                numerus = xml.attributes().value(QStringLiteral("numerus")) == u"yes";
                source.clear();
                forms.clear();
            } else if (xml.name() == u"source") {
                source = xml.readElementText();
            } else if (xml.name() == u"translation") {
                // The attribute is taken first because readElementText() moves the reader on to
                // the end of the element. A finished translation has no type, which gives an empty
                // string here.
                type = xml.attributes().value(QStringLiteral("type")).toString();
                // With a count the translation element holds numerusform children and no text of
                // its own. readElementText() would raise an error at the first child, so the
                // element is left alone and the loop meets the children one by one in the branch
                // below.
                if (!numerus)
                    forms << xml.readElementText();
            } else if (xml.name() == u"numerusform") {
                forms << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            // A message is judged at its end tag, once its source, type and forms are all known.
            // It yields one line at most, and the type is looked at before the forms: an entry
            // lupdate has just added is both unfinished and empty, and is reported as untranslated
            // only.
            const QString entry = QStringLiteral("%1 \"%2\"").arg(context, source);
            if (type == u"unfinished")
                problems << entry + QStringLiteral(": no translation yet");
            else if (type == u"vanished" || type == u"obsolete")
                problems << entry + QStringLiteral(": the program no longer has this text");
            else if (forms.isEmpty() || forms.contains(QString()))
                problems << entry + QStringLiteral(": empty translation");
        }
    }
    // atEnd() is also true after a parse error, so a broken file leaves the loop early. Without
    // this line it would look like a short file with no problems.
    if (xml.hasError())
        problems << QStringLiteral("%1: %2").arg(copy, xml.errorString());
    return problems;
}

// A local time, as QDateTime takes it when no time zone is given.
QDateTime at(const QDate& day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute));
}

// Whether `widget` or one of its children shows `text` (or a text that holds it): a label, a
// button or a window title.
bool showsText(QWidget* widget, const QString& text)
{
    // A match anywhere in the text is enough, and case counts. For rich text the comparison is
    // with the markup as set on the label, so an expected text may contain tags.
    if (widget->windowTitle().contains(text))
        return true;
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        // isVisibleTo() asks whether the label would show if `widget` did. A label that is hidden,
        // or stands in a hidden parent, does not count even when it already holds the text.
        if (label->isVisibleTo(widget) && label->text().contains(text))
            return true;
    }
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(widget) && button->text().contains(text))
            return true;
    }
    return false;
}

// The texts shown inside `screen` that do not fit the room they have, with what they need and
// what they have: a label or button narrower than its lines, a word-wrapped label with a word
// wider than itself or lower than its lines, and any of them reaching out of the side of a widget
// that holds it. (One wholly outside is not shown at all: the week grid keeps the hours outside
// its range there.) Longer words and more lines are what another language brings.
QStringList cutTexts(QWidget* screen)
{
    QStringList cut;
    // Adds at most one line for a widget. The position is checked first, in each holder from the
    // parent up to `screen` itself; only a widget that passes in all of them has its size
    // compared.
    const auto check = [&](QWidget* widget, const QString& text, const QSize& needed, const QSize& room) {
        for (QWidget* holder = widget->parentWidget(); holder && widget != screen; holder = holder->parentWidget()) {
            const QRect inHolder(widget->mapTo(holder, QPoint(0, 0)), widget->size());
            // Leaves without a report, and without the size check, as soon as one holder shows
            // nothing of the widget.
            if (!holder->rect().intersects(inHolder))
                return;
            // QRect::right() is the last column inside, left + width - 1. In a holder 100 wide, a
            // label at x = 40 that is 60 wide ends at column 99 and fits; at 61 wide it ends at
            // 100 and is reported. Reaching out at the top or bottom is not, so a page that
            // scrolls up and down passes.
            if (inHolder.left() < 0 || inHolder.right() >= holder->width()) {
                cut << QStringLiteral("\"%1\" reaches out of its %2").arg(text, QLatin1String(holder->metaObject()->className()));
                return;
            }
            if (holder == screen)
                break;
        }
        if (needed.width() > room.width() || needed.height() > room.height()) {
            cut << QStringLiteral("\"%1\" (%2) needs %3 x %4, has %5 x %6")
                       .arg(text, QLatin1String(widget->metaObject()->className()))
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
        }
    };
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(screen) || label->text().isEmpty())
            continue;
        // For a wrapping label the minimum width hint stands for its longest word, and
        // heightForWidth() tells how tall the lines get at the present width. A label that does
        // not wrap is checked for width alone: the needed height of 0 fits in any room.
        const QSize needed = label->wordWrap()
            ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
            : QSize(label->sizeHint().width(), 0);
        check(label, label->text(), needed, label->size());
    }
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(screen) || button->text().isEmpty())
            continue;
        // A push button is measured by its bare text against the inside of its frame. Other
        // buttons, such as check boxes, are compared whole: their size hint already counts the box
        // and the spacing.
        if (qobject_cast<QPushButton*>(button)) {
            // The text against the room the style leaves inside the button's frame and padding.
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // With TextShowMnemonic the & that marks a shortcut letter takes no width, as when the
            // button is drawn.
            check(button, button->text(),
                  QSize(button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width(), 0), room.size());
        } else {
            check(button, button->text(), QSize(button->sizeHint().width(), 0), button->size());
        }
    }
    return cut;
}

// The screens of the table.
enum class Screen {
    // Each value has one row in screensInGerman_data() and one case in the switch of
    // screensInGerman(). A new screen needs both.
    Home,
    HomeEmpty,
    CourseLaterDay,
    CourseUpdating,
    CourseFailed,
    MetroFailed,
    CampusCardBalance,
    CampusCardToConfigure,
    CampusCardUpdating,
    CampusCardFailed,
    RestaurantSuggestion,
    Week,
    EmptyWeek,
    EventView,
    CourseRemoval,
    Menus,
    FavouriteDishes,
    Credentials,
    CredentialsRemembered,
    StationPicker,
    RoomMap,
};

} // namespace

// Lets QTest carry a Screen in a data column and hand it back through QFETCH. It has to stand
// outside the unnamed namespace, because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(Screen)

// Velmora's three languages: the translation files, the plural forms, the language setting, and
// every screen in German.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the private slots by name: initTestCase() once at the start, init() before each
    // row of each test, and a slot ending in _data once, to fill the table of the test it is named
    // after.
    void initTestCase();
    void init();

    void translationFilesAreComplete_data();
    void translationFilesAreComplete();
    void pluralForms_data();
    void pluralForms();
    void settingChoosesTheLocale_data();
    void settingChoosesTheLocale();
    void programSpeaksTheChosenLanguage_data();
    void programSpeaksTheChosenLanguage();
    void aboutBoxChoosesTheLanguage();
    void datesInGerman_data();
    void datesInGerman();
    void screensInGerman_data();
    void screensInGerman();

private:
    // Holds schedule.xml, which screensInGerman() writes and init() removes. As a member it lasts
    // for the whole run, and is deleted with its contents when the test object goes.
    QTemporaryDir dataDir;
};

void TestLanguage::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The start-up's debug lines are part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.app.debug=true"));
}

void TestLanguage::init()
{
    // Clearing also drops ui/language, the balance and the restaurant keys an earlier row may have
    // left, so rows can run in any order or alone. The timetable file need not exist: the result
    // of remove() is not looked at.
    QSettings().clear();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    QFile::remove(dataDir.filePath(QStringLiteral("schedule.xml")));
}

void TestLanguage::translationFilesAreComplete_data()
{
    QTest::addColumn<QString>("file");
    const QStringList names = QDir(TranslationsDir).entryList({QStringLiteral("Velmora_*.ts")}, QDir::Files, QDir::Name);
    // The exact list, in name order. A file added or lost fails here, and as QCOMPARE returns from
    // the function, no row is added then. Extend the list together with the files.
    QCOMPARE(names, QStringList({"Velmora_de.ts", "Velmora_en.ts", "Velmora_fr.ts"}));
    for (const QString& name : qAsConst(names))
        QTest::newRow(qPrintable(name)) << name;
}

void TestLanguage::translationFilesAreComplete()
{
    QFETCH(QString, file);
    // The sources are in English: the English file holds the plural forms alone.
    const bool pluralOnly = file.endsWith(QLatin1String("_en.ts"));
    const QStringList problems = translationProblems(TranslationsDir + QLatin1Char('/') + file, pluralOnly);
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("%1:\n  %2\nGive each text its translation in resources/translations/%1 (or "
                                       "remove the entry of a text that is gone): `cmake --build build --target "
                                       "update_translations` adds the missing entries, unfinished, to fill in.")
                            .arg(file, problems.join(QStringLiteral("\n  ")))));
    // And the program carries it.
    QVERIFY(QFile::exists(QStringLiteral(":/translations/") + QFileInfo(file).completeBaseName()
                          + QStringLiteral(".qm")));
}

void TestLanguage::pluralForms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    // Both texts are lookup keys: they have to match the program's source texts letter for letter,
    // and the context named in each row has to be the one the text is translated in. With any
    // difference translate() finds no entry and returns the source text.
    const QByteArray weeks = "In %n weeks";
    const QByteArray leftOut = "%n event(s) left out because they end before they start.";
    const struct
    {
        const char* language;
        // Index 0 is the form for one, index 1 the form for several; %1 takes the count.
        QString weeks[2];
        QString leftOut[2];
        bool zeroIsOne;
    } languages[] = {
        {"en", {"In %1 week", "In %1 weeks"},
         {"%1 event left out because it ends before it starts.", "%1 events left out because they end before they start."},
         false},
        // French counts zero as one.
        {"fr", {"Dans %1 semaine", "Dans %1 semaines"},
         {QStringLiteral("%1 \u00e9v\u00e8nement laiss\u00e9 de c\u00f4t\u00e9 parce qu'il finit avant de commencer."),
          QStringLiteral("%1 \u00e9v\u00e8nements laiss\u00e9s de c\u00f4t\u00e9 parce qu'ils finissent avant de commencer.")},
         true},
        {"de", {"In %1 Woche", "In %1 Wochen"},
         {"%1 Termin ausgelassen, weil er endet, bevor er beginnt.",
          "%1 Termine ausgelassen, weil sie enden, bevor sie beginnen."},
         false},
    };
    for (const auto& language : languages) {
        for (int count : {0, 1, 2}) {
            // For a count of 0, French takes form 0, "Dans 0 semaine", while German takes form 1,
            // "In 0 Wochen". Counts 1 and 2 take forms 0 and 1 in all three languages.
            const int form = (count == 1 || (count == 0 && language.zeroIsOne)) ? 0 : 1;
            QTest::addRow("%s, %d weeks", language.language, count)
                << language.language << QByteArray("ScheduleWidget") << weeks << count
                << language.weeks[form].arg(count);
            QTest::addRow("%s, %d left out", language.language, count)
                << language.language << QByteArray("Window") << leftOut << count << language.leftOut[form].arg(count);
        }
    }
}

void TestLanguage::pluralForms()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(int, count);
    QFETCH(QString, expected);
    const Speaking speaking{QLocale(language)};
    QVERIFY(speaking.loaded);
    // translate() picks the plural form for `count` and puts the number in place of %n. English
    // needs its own file for this: the bare source text would give "In 1 weeks".
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData(), nullptr, count), expected);
}

void TestLanguage::settingChoosesTheLocale_data()
{
    QTest::addColumn<QVariant>("setting");  // ui/language, unset when invalid
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("told");  // whether one warning says the setting was not understood

    // The rows fix two rules. The language comes from the setting, or from the system when the
    // setting is unset, empty or not understood, with English for a system language the program
    // lacks. The system's territory is kept where the expected locale allows it: "de" over fr_CH
    // gives de_CH, but over en_US it gives de_DE.
    QTest::newRow("unset, de_CH") << QVariant() << "de_CH" << "de_CH" << false;
    QTest::newRow("unset, de_AT") << QVariant() << "de_AT" << "de_AT" << false;
    QTest::newRow("unset, fr_FR") << QVariant() << "fr_FR" << "fr_FR" << false;
    QTest::newRow("unset, Italian: English") << QVariant() << "it_CH" << "en_CH" << false;
    QTest::newRow("unset, POSIX: English") << QVariant() << "C" << "en_US" << false;
    QTest::newRow("empty, de_DE") << QVariant("") << "de_DE" << "de_DE" << false;
    QTest::newRow("de over fr_CH") << QVariant("de") << "fr_CH" << "de_CH" << false;
    QTest::newRow("de over en_US: Germany") << QVariant("de") << "en_US" << "de_DE" << false;
    QTest::newRow("fr over de_CH") << QVariant("fr") << "de_CH" << "fr_CH" << false;
    QTest::newRow("en over de_CH") << QVariant("en") << "de_CH" << "en_CH" << false;
    QTest::newRow("en over it_IT: the United States") << QVariant("en") << "it_IT" << "en_US" << false;
    QTest::newRow("written by hand: ' DE '") << QVariant(" DE ") << "fr_CH" << "de_CH" << false;
    QTest::newRow("unknown language") << QVariant("it") << "de_CH" << "de_CH" << true;
    QTest::newRow("a locale, not a language") << QVariant("de_CH") << "fr_CH" << "fr_CH" << true;
    QTest::newRow("a list") << QVariant(QStringList{"de", "fr"}) << "fr_CH" << "fr_CH" << true;
}

void TestLanguage::settingChoosesTheLocale()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, system);
    QFETCH(QString, chosen);
    QFETCH(bool, told);
    // An invalid variant means the key stays absent, as init() left it; the row with an empty
    // string does store one.
    if (setting.isValid())
        QSettings().setValue(QStringLiteral("ui/language"), setting);

    // A user who wrote the setting by hand sees the warning in a terminal.
    const QRegularExpression warning(QStringLiteral("^ui/language "));
    // Either way the expectation is set before chosenLocale() runs. ignoreMessage() fails the row
    // if no such warning comes, failOnWarning() fails it if one does.
    if (told)
        QTest::ignoreMessage(QtWarningMsg, warning);
    else
        QTest::failOnWarning(warning);
    QStringList debugLines;
    QLocale locale;
    {
        // Watches the choice alone. The lines are copied out inside the block, because `debug`
        // ends with it. They are expected to be none: choosing the locale must not log at debug
        // level.
        const TestSupport::DebugLines debug;
        locale = Startup::chosenLocale(QLocale(system));
        debugLines = debug.lines();
    }
    QCOMPARE(locale.name(), chosen);
    QCOMPARE(debugLines, QStringList());
}

void TestLanguage::programSpeaksTheChosenLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("setting");  // ui/language, unset when null
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("help");  // the program's own line for --help
    QTest::addColumn<int>("told");  // warnings about the setting

    const QString german = "Diese Hilfe anzeigen und beenden.";
    const QString english = "Show this help and exit.";
    const QString french = "Affiche cette aide et quitte.";
    QTest::newRow("de_CH") << "de_CH.UTF-8" << QString() << "Aufruf:" << german << 0;
    QTest::newRow("de over fr_CH") << "fr_CH.UTF-8" << "de" << "Aufruf:" << german << 0;
    QTest::newRow("en over de_CH") << "de_CH.UTF-8" << "en" << "Usage:" << english << 0;
    QTest::newRow("fr over POSIX") << "C" << "fr" << "Utilisation :" << french << 0;
    QTest::newRow("empty over de_AT") << "de_AT.UTF-8" << "" << "Aufruf:" << german << 0;
    QTest::newRow("unknown over de_CH") << "de_CH.UTF-8" << "klingon" << "Aufruf:" << german << 1;
}

void TestLanguage::programSpeaksTheChosenLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, setting);
    QFETCH(QString, usage);
    QFETCH(QString, help);
    QFETCH(int, told);

    QTemporaryDir home;
    // Null and empty differ here. A null setting leaves the program without a settings file, while
    // the empty one of the de_AT row is written to it, and the system's language has to win all
    // the same.
    if (!setting.isNull()) {
        // Has to be the very file the child opens: QSettings looks for
        // organisation/application.conf under XDG_CONFIG_HOME, which is pointed at the same
        // directory below. Were the names to differ, the child would see no setting and the rows
        // that override the system would fail.
        QSettings seeded(home.filePath(QStringLiteral("config/Corvalis prod/Velmora.conf")), QSettings::IniFormat);
        seeded.setValue(QStringLiteral("ui/language"), setting);
        // Puts the value on disk before the child process starts and reads it.
        seeded.sync();
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), home.filePath(QStringLiteral("data/")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // LC_ALL outranks the other locale variables, so one inherited from the shell cannot change
    // the row. LANGUAGE is a separate list of preferred languages and is removed for the same
    // reason.
    env.insert(QStringLiteral("LC_ALL"), lang);
    env.insert(QStringLiteral("LANG"), lang);
    env.remove(QStringLiteral("LANGUAGE"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(30000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // Kept in a variable because the checks below pass a pointer into it; both streams are shown
    // so that a failure can be read without running the program by hand.
    const QByteArray shown = ("\nstdout:\n" + out + "\nstderr:\n" + err).toUtf8();
    QCOMPARE(program.exitCode(), 0);
    // The usage line has to open the output, so nothing else may be printed to stdout ahead of it.
    QVERIFY2(out.startsWith(usage), shown.constData());
    QVERIFY2(out.contains(help), shown.constData());
    // Counts the setting's name in the error output, which stands for the number of warnings: 1
    // for a language that is not known, 0 otherwise.
    QCOMPARE(err.count(QStringLiteral("ui/language")), told);
}

void TestLanguage::aboutBoxChoosesTheLanguage()
{
    const Speaking speaking{QLocale(QLocale::German, QLocale::Switzerland)};
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("fr"));
    Window window;
    QAction* about = nullptr;
    for (QAction* action : window.menuBar()->actions()) {
        // Found by its German text, so `about` stays null if the translation is not in effect, and
        // the check below stops the test before it is used.
        if (action->text() == QLatin1String("Info"))
            about = action;
    }
    QVERIFY(about);

    const auto pressLanguage = [](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QLatin1String("Sprache..."))
                button->click();
        }
    };
    QStringList offered;
    int current = -1;
    TestSupport::DialogAnswerer dialogs;
    // The answers are queued before the action is triggered, in the order the dialogs open: first
    // the box, whose button opens the second one, then the choice of language. The lambdas write
    // to the locals above, which therefore have to outlive the answerer.
    dialogs.messageBox(pressLanguage)
        .input([&](QInputDialog* dialog) {
            offered = dialog->comboBoxItems();
            current = offered.indexOf(dialog->textValue());
            dialog->setTextValue(QStringLiteral("Deutsch"));
            dialog->accept();
        });
    about->trigger();
    QTRY_COMPARE(dialogs.pending(), 0);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(dialogs.seen().value(0).section(QStringLiteral(" | "), 0, 0), QStringLiteral("\u00dcber Velmora"));
    // The dialog says when the choice takes effect.
    QCOMPARE(dialogs.seen().value(1),
             QStringLiteral("Sprache | Velmora spricht die gew\u00e4hlte Sprache ab dem n\u00e4chsten Start."));
    QCOMPARE(offered, QStringList({QStringLiteral("Sprache des Systems"), QStringLiteral("Deutsch"),
                                   QStringLiteral("English"), QStringLiteral("Fran\u00e7ais")}));
    // Index 3 is "Français": the list starts from the stored setting, fr, and not from German, the
    // language the program is speaking at the moment.
    QCOMPARE(current, 3);
    QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), QStringLiteral("de"));

    // Closing the box leaves the setting; "Sprache des Systems" empties it.
    dialogs.messageBox(QMessageBox::Ok);
    about->trigger();
    QTRY_COMPARE(dialogs.pending(), 0);
    QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), QStringLiteral("de"));
    dialogs.messageBox(pressLanguage)
        .input([](QInputDialog* dialog) {
            dialog->setTextValue(QStringLiteral("Sprache des Systems"));
            dialog->accept();
        });
    about->trigger();
    QTRY_COMPARE(dialogs.pending(), 0);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    // toString() gives an empty string for a key that is absent as well as for one that is empty,
    // so the check holds either way.
    QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), QString());
}

void TestLanguage::datesInGerman_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("expected");
    // A fixed Monday, so that the day names in the expected texts can be written out. The times
    // differ between start and end but do not appear in the result; only a change of day turns it
    // into a range.
    const QDate monday(2011, 3, 7);
    QTest::newRow("one day") << at(monday, 10, 15) << at(monday, 12, 0) << QStringLiteral("Montag, 7. M\u00e4rz");
    QTest::newRow("two days") << at(monday, 10, 15) << at(monday.addDays(1), 12, 0)
                              << QStringLiteral("von Montag, 7. M\u00e4rz bis Dienstag, 8. M\u00e4rz");
    QTest::newRow("December") << at(QDate(2011, 12, 21), 9, 0) << at(QDate(2011, 12, 21), 10, 0)
                              << QStringLiteral("Mittwoch, 21. Dezember");
}

void TestLanguage::datesInGerman()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, expected);
    const Speaking speaking{QLocale(QLocale::German, QLocale::Switzerland)};
    QVERIFY(speaking.loaded);
    QCOMPARE(makeEvent(QStringLiteral("Analyse"), start, end).dateString(), expected);
}

void TestLanguage::screensInGerman_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QString>("text");  // one of its texts, as Velmora_de.ts has it

    // "Morgen" is relative to the moment the test passes to the course card, the day before the
    // event of 7 March 2011. The later-day row uses a moment three days before, and so expects the
    // date in full.
    QTest::newRow("home") << Screen::Home << "Morgen\n10:15 - 12:00";
    QTest::newRow("home, no timetable") << Screen::HomeEmpty << "Tippen, um den Stundenplan zu laden.";
    QTest::newRow("next course on a later day") << Screen::CourseLaterDay << QStringLiteral("Montag, 7. M\u00e4rz\n10:15 - 12:00");
    QTest::newRow("timetable import") << Screen::CourseUpdating << "Bitte warten...\nZum Abbrechen tippen.";
    QTest::newRow("timetable import failed") << Screen::CourseFailed
                                             << "Laden des Stundenplans fehlgeschlagen.\nZum Wiederholen tippen.";
    QTest::newRow("metro failed") << Screen::MetroFailed
                                  << QStringLiteral("Laden fehlgeschlagen. Bitte die Verbindung pr\u00fcfen und erneut versuchen.");
    QTest::newRow("campus card balance") << Screen::CampusCardBalance
                                         << QStringLiteral("Stand: 7. M\u00e4rz, 08:42.\nZum Aktualisieren tippen.");
    QTest::newRow("campus card to configure") << Screen::CampusCardToConfigure << "Zum Einrichten tippen.";
    QTest::newRow("campus card updating") << Screen::CampusCardUpdating << "Aktualisierung...\nZum Abbrechen tippen.";
    QTest::newRow("campus card failed") << Screen::CampusCardFailed << "Laden fehlgeschlagen!";
    QTest::newRow("restaurant suggestion") << Screen::RestaurantSuggestion << QStringLiteral("Wie w\u00e4re es mit");
    QTest::newRow("week") << Screen::Week << "Sonntag";
    QTest::newRow("empty week") << Screen::EmptyWeek << "Keine Termine in dieser Woche.";
    QTest::newRow("event") << Screen::EventView << QStringLiteral("<b>R\u00e4ume:</b> ");
    QTest::newRow("course removal") << Screen::CourseRemoval
                                    << QStringLiteral("W\u00e4hlen Sie die Kurse, die Sie nicht besuchen, und best\u00e4tigen Sie.");
    QTest::newRow("menus") << Screen::Menus << "Lieblingsgerichte";
    QTest::newRow("favourite dishes") << Screen::FavouriteDishes << "Auswahl entfernen";
    QTest::newRow("credentials") << Screen::Credentials << "Benutzername:";
    QTest::newRow("credentials, remembered") << Screen::CredentialsRemembered
                                             << "Das Passwort zu speichern kann unsicher sein!";
    QTest::newRow("station picker") << Screen::StationPicker << QStringLiteral("Station w\u00e4hlen");
    // No map service is set: its page cannot load.
    QTest::newRow("room map") << Screen::RoomMap << "/mobile ist nicht erreichbar.";
}

void TestLanguage::screensInGerman()
{
    QFETCH(Screen, screen);
    QFETCH(QString, text);
    const Speaking speaking{QLocale(QLocale::German, QLocale::Switzerland)};
    QVERIFY(speaking.loaded);

    // Events around today, whatever today is: the week's first and last day, and tomorrow; and
    // a Monday long past for the day texts. The names are short: the week grid cuts a name too
    // long for its cell in any language.
    const QDate today = QDate::currentDate();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a Wednesday this goes back 2 days, on
    // a Sunday 6, and on a Monday none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate longAgo(2011, 3, 7);
    if (screen != Screen::HomeEmpty && screen != Screen::EmptyWeek) {
        // Saved before the Window is made, since the window loads its timetable from this file.
        // The two empty screens skip it and rely on init() having removed the file.
        Schedule stored({makeEvent(QStringLiteral("Kolloquium"), at(longAgo, 10, 15), at(longAgo, 12, 0), Event::Other,
                                   {QStringLiteral("CO 1"), QStringLiteral("CE 4")}),
                         makeEvent(QStringLiteral("Analyse II"), at(monday, 8, 15), at(monday, 10, 0)),
                         makeEvent(QStringLiteral("Chimie"), at(monday.addDays(6), 13, 15), at(monday.addDays(6), 17, 0),
                                   Event::Practical),
                         makeEvent(QStringLiteral("Algo"), at(today.addDays(1), 10, 15),
                                   at(today.addDays(1), 12, 0), Event::Course, {QStringLiteral("INM 200")})},
                        nullptr);
        stored.setFileName(dataDir.filePath(QStringLiteral("schedule.xml")));
        QVERIFY(stored.save());
    }
    QSettings().setValue(QStringLiteral("camipro_balance"), 2345);
    QSettings().setValue(QStringLiteral("camipro_date"), at(longAgo, 8, 42));

    Window window;
    window.resize(800, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HomeWidget* home = window.dashboard();
    auto* course = home->findChild<CourseWidget*>();
    auto* campusCard = home->findChild<CamiproWidget*>();
    // The widget that gets searched and measured. Cards are looked at within the main window; a
    // case that opens another view or a dialog points this at it.
    QWidget* shown = &window;
    // A view opens as a window of its own over the main window, at its size.
    const auto view = [](QWidget* widget) {
        // Returns the top-level window and not the view inside it, so that its title, menu bar and
        // buttons are checked as well.
        QWidget* top = widget->window();
        top->resize(800, 480);
        return top;
    };
    // Declared after `window`, which is its parent, so it is destroyed first and takes itself off
    // the parent's list of children. The window then does not delete it a second time.
    std::unique_ptr<QWidget> dialog;
    QString username;
    QString password;
    bool validated = false;
    int station = 0;
    switch (screen) {
    case Screen::Home:
        course->refresh(at(longAgo.addDays(-1), 9, 0));
        break;
    case Screen::HomeEmpty:
        break;
    case Screen::CourseLaterDay:
        course->refresh(at(longAgo.addDays(-3), 9, 0));
        break;
    case Screen::CourseUpdating:
        course->goUpdating();
        break;
    case Screen::CourseFailed:
        course->goError();
        break;
    case Screen::MetroFailed:
        home->findChild<TsolWidget*>()->onResult(false);
        break;
    case Screen::CampusCardBalance:
        campusCard->goNormal();
        break;
    case Screen::CampusCardToConfigure:
        campusCard->goPressToConfig();
        break;
    case Screen::CampusCardUpdating:
        campusCard->goUpdating();
        break;
    case Screen::CampusCardFailed:
        campusCard->goError();
        break;
    case Screen::RestaurantSuggestion: {
        RestoDownloader* restaurants = window.restaurants();
        // Stands in for a download: the feed file and today's date under its key are in place
        // before the favourites are stored, as nothing later in this case asks for a suggestion.
        // "frites" occurs in "Poulet frites", which makes restaurant 5 the match.
        QFile feed(restaurants->restoFilePath(5));
        QVERIFY(feed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        feed.write("<item>Poulet frites</item>");
        feed.close();
        QSettings().setValue(RestoDownloader::updateKey(5), today);
        restaurants->storeFavDishes({QStringLiteral("frites")});
        break;
    }
    case Screen::Week:
    case Screen::EmptyWeek:
        home->displaySchedule();
        shown = view(window.currentWeekView());
        break;
    case Screen::EventView:
        home->displaySchedule();
        // The first event is the one from 2011, first in the list saved above and also the
        // earliest. It has two rooms, which the expected "Räume:" line needs.
        window.currentWeekView()->goEvent(&window.timetable()->getEvents()->at(0));
        shown = view(window.findChild<ScheduleEventWidget*>());
        break;
    case Screen::CourseRemoval:
        home->displaySchedule();
        // The view's menu bar belongs to the main window that holds it. The entry is found by its
        // German text; if none matches, nothing is triggered and the check below fails before
        // view() would use a null pointer.
        for (QAction* action : qobject_cast<QMainWindow*>(window.currentWeekView()->parentWidget())->menuBar()->actions()) {
            if (action->text() == QLatin1String("Termine entfernen"))
                action->trigger();
        }
        QVERIFY(window.findChild<EventRemover*>());
        shown = view(window.findChild<EventRemover*>());
        break;
    case Screen::RoomMap:
        home->displayRoomMap(QStringLiteral("CO 1"));
        shown = view(window.findChild<MapWidget*>());
        break;
    case Screen::Menus:
        home->displayResto();
        shown = view(window.findChild<RestoWidget*>());
        break;
    case Screen::FavouriteDishes:
        dialog = std::make_unique<FavDishesDialog>(window.restaurants(), &window);
        dialog->resize(800, 480);
        break;
    case Screen::Credentials:
    case Screen::CredentialsRemembered:
        dialog = std::make_unique<GasparDialog>(&username, &password, &validated, &window);
        if (screen == Screen::CredentialsRemembered)
            dialog->findChild<QCheckBox*>()->setChecked(true);
        break;
    case Screen::StationPicker:
        dialog = std::make_unique<StationDialog>(&station, &window, 5);
        break;
    }
    if (dialog) {
        // show() and not exec(), which would block here until someone closed the dialog.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        shown = dialog.get();
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // Tried again until it holds or times out, because some texts come late, such as the message
    // of the map page that cannot load. The fit is measured once, so it has to come after this
    // wait, when the screen has its final texts.
    QTRY_VERIFY2(showsText(shown, text), qPrintable(text));
    const QStringList cut = cutTexts(shown);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

VELMORA_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
