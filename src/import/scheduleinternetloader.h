#pragma once

#include "import/importchoices.h"
#include "schedule/event.h"

#include <QDate>
#include <QObject>
#include <QUrl>
#include <QVector>

class QWidget;
class Schedule;
class WebPage;

// Walks the timetable report pages to the student's weekly timetables: the filter page for the
// section (the semester follows from the date), the class list, then one report per week. The
// choices come from the user's answers to its questions, or, for an import made again by itself,
// from the choices given: the same walk, without a dialog. One walk at a time: the user's import
// gives up a walk with given choices, which never starts while another download runs. It only
// sequences pages and dialogs; the pages are read by ReportPages.
class ScheduleInternetLoader : public QObject
{
    Q_OBJECT

public:
    enum Step { SectionPage = 0, ClassPage = 1, WeekPage = 2 };
    // How a walk with given choices ended.
    enum Outcome {
        Imported,
        // A page failed or was no page of the report, or the walk was given up.
        Failed,
        // The filter page no longer lists the section, or the class list the class.
        NotListed,
    };
    Q_ENUM(Outcome)

    // A child of `card`; the import's dialogs open over it (without a card, as windows of
    // their own).
    explicit ScheduleInternetLoader(QWidget* card);

    // The events of the last download, in a new store owned by parent.
    Schedule* createSchedule(QObject* parent) const;
    // The same events, as the last download read them.
    const QVector<Event>& downloadedEvents() const;
    // What the last download was asked for: complete once it has read its last week.
    ImportChoices choices() const;

    // The day the next downloads count their weeks and semester from; a null date (the
    // default) takes the current date when a download starts.
    void setToday(const QDate& today);

    // Whether a download is under way, its questions included.
    bool isRunning() const;

public slots:
    void startDownload();
    // Walks the pages with `choices` instead of asking: no dialog opens. It ends with
    // reimportFinished(), never with loadFinished(); a startDownload() while it runs gives it up
    // as Failed. False, and nothing starts, while another download runs or when the choices are
    // not complete.
    bool startReimport(const ImportChoices& choices);
    void stopDownload();

signals:
    // Once for every download that startDownload() began and that ends: true after the last week
    // was read.
    void loadFinished(bool ok);
    // Once for every walk that startReimport() began.
    void reimportFinished(ScheduleInternetLoader::Outcome outcome);

private slots:
    void onPageLoadFinished(bool ok, const QString& html);

private:
    // Ends the download: the page goes, so that nothing of the service runs on.
    void end(Outcome outcome);
    // The first page of a download whose weeks are known.
    void begin();
    // A walk with given choices that a new download replaces ends as failed.
    void giveUpReimport();
    void readSectionPage(const QString& html);
    void readClassPage(const QString& html);
    void readWeekPage(const QString& html);
    QUrl classListUrl() const;
    QUrl reportUrl() const;
    void load(const QUrl& url);
    // Whether the download that opened a dialog is still the current one once it closed.
    bool stillCurrent(quint64 download) const;

    WebPage* webView;
    QVector<Event> events;
    QWidget* dialogParent;
    int weekCount = 0;
    int step = SectionPage;
    int weekIndex = 0;
    int sectionValue = 0;
    int semesterValue = 0;
    int classValue = 0;
    QString className;
    QDate weekDate;
    QDate fixedToday;
    QDate today;
    // The current download asks its questions (startDownload) or takes `given` (startReimport).
    bool asking = true;
    ImportChoices given;
    bool running = false;
    // Each startDownload begins a new download; a page or dialog of an earlier one that ends
    // afterwards is dropped.
    quint64 download = 0;
    quint64 loadingFor = 0;
};
