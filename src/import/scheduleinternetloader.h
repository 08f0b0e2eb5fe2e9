#pragma once

#include "schedule/event.h"

#include <QDate>
#include <QObject>
#include <QUrl>
#include <QVector>

class QWidget;
class Schedule;
class WebPage;

// Walks the timetable report pages to the student's weekly timetables: the filter page for the
// section (the semester follows from the date), the class list, then one report per week. It
// only sequences pages and dialogs; the pages are read by ReportPages.
class ScheduleInternetLoader : public QObject
{
    Q_OBJECT

public:
    enum Step { SectionPage = 0, ClassPage = 1, WeekPage = 2 };

    // A child of `card`; the import's dialogs open over it (without a card, as windows of
    // their own).
    explicit ScheduleInternetLoader(QWidget* card);

    // The events of the last download, in a new store owned by parent.
    Schedule* createSchedule(QObject* parent) const;

    // The day the next downloads count their weeks and semester from; a null date (the
    // default) takes the current date when a download starts.
    void setToday(const QDate& today);

public slots:
    void startDownload();
    void stopDownload();

signals:
    // Once for every download that ends: true after the last week was read.
    void loadFinished(bool ok);

private slots:
    void onPageLoadFinished(bool ok, const QString& html);

private:
    // Ends the download: the page goes, so that nothing of the service runs on.
    void end(bool ok);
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
    QDate weekDate;
    QDate fixedToday;
    QDate today;
    // Each startDownload begins a new download; a page or dialog of an earlier one that ends
    // afterwards is dropped.
    quint64 download = 0;
    quint64 loadingFor = 0;
};
