#include "import/scheduleinternetloader.h"

#include "import/logging.h"
#include "import/reportpages.h"
#include "platform/locations.h"
#include "platform/webpage.h"
#include "schedule/schedule.h"

#include <QInputDialog>
#include <QPointer>

#include <cstdlib>

namespace {
QUrl timetableUrl(const QString& pathAndQuery)
{
    return Locations::serviceUrl(Settings::TimetableHost, QStringLiteral("http"), pathAndQuery);
}
} // namespace

ScheduleInternetLoader::ScheduleInternetLoader(QWidget* card)
    : QObject(card)
    , webView(new WebPage(this))
    , dialogParent(card)
{
    connect(webView, &WebPage::loadFinished, this, &ScheduleInternetLoader::onPageLoadFinished);
}

Schedule* ScheduleInternetLoader::createSchedule(QObject* parent) const
{
    return new Schedule(events, parent);
}

void ScheduleInternetLoader::setToday(const QDate& day)
{
    fixedToday = day;
}

void ScheduleInternetLoader::startDownload()
{
    const quint64 current = ++download;
    // A page of an earlier download that is still loading ends unread; this download's first
    // load replaces it.
    loadingFor = 0;
    QPointer<ScheduleInternetLoader> self(this);
    bool ok = false;
    const int count = QInputDialog::getInt(dialogParent, tr("Question"), tr("How many weeks do you wish to download ?"),
                                           7, -7, 20, 1, &ok);
    if (!self || !stillCurrent(current))
        return;
    weekCount = count;
    if (!ok || count == 0) {
        emit loadFinished(false);
        return;
    }
    today = fixedToday.isValid() ? fixedToday : QDate::currentDate();
    step = SectionPage;
    weekIndex = 0;
    events.clear();
    load(timetableUrl(ReportPages::startPath()));
}

void ScheduleInternetLoader::stopDownload()
{
    webView->stop();
}

void ScheduleInternetLoader::onPageLoadFinished(bool ok, const QString& html)
{
    if (loadingFor != download || loadingFor == 0)
        return;
    loadingFor = 0;
    if (!ok) {
        end(false);
        return;
    }
    switch (step) {
    case SectionPage:
        readSectionPage(html);
        break;
    case ClassPage:
        readClassPage(html);
        break;
    case WeekPage:
        readWeekPage(html);
        break;
    default:
        break;
    }
}

void ScheduleInternetLoader::readSectionPage(const QString& html)
{
    weekDate = today.addDays((weekCount >= 0 ? 7 : -7) * qint64(weekIndex));
    if (weekIndex != 0) {
        ++weekIndex;
        step = WeekPage;
        load(reportUrl());
        return;
    }

    const SectionOptions page = ReportPages::scanSectionPage(html);
    // Its html is all the import takes from a page; left open, its scripts would go on running
    // behind the question. A week page is followed by the next load at once, which replaces it.
    webView->close();
    const quint64 current = download;
    QPointer<ScheduleInternetLoader> self(this);
    bool ok = false;
    const QString section = QInputDialog::getItem(dialogParent, tr("Schedule choice :"), tr("Select your section :"),
                                                  page.sections, 0, false, &ok);
    if (!self || !stillCurrent(current))
        return;
    if (!ok) {
        end(false);
        return;
    }
    sectionValue = page.options.value(section, 0);
    semesterValue = ReportPages::semesterValue(page, today);
    step = ClassPage;
    ++weekIndex;
    load(classListUrl());
}

void ScheduleInternetLoader::readClassPage(const QString& html)
{
    const QMap<QString, int> classes = ReportPages::scanClassPage(html);
    webView->close();
    const quint64 current = download;
    QPointer<ScheduleInternetLoader> self(this);
    bool ok = false;
    const QString name = QInputDialog::getItem(dialogParent, tr("Schedule choice :"), tr("Select your class :"),
                                               classes.keys(), 0, false, &ok);
    if (!self || !stillCurrent(current))
        return;
    if (!ok) {
        end(false);
        return;
    }
    classValue = classes.value(name, 0);
    step = WeekPage;
    load(reportUrl());
}

void ScheduleInternetLoader::readWeekPage(const QString& html)
{
    // A page answered in place of the report (the service's maintenance notice, an error page
    // sent with status 200) would otherwise count as a week without events, and the stored
    // timetable would be replaced by nothing.
    bool weekStated = false;
    const QVector<Event> week = ReportPages::readWeekPage(html, weekCount, &weekStated);
    if (!weekStated) {
        qCDebug(importLog, "Bad page.");
        end(false);
        return;
    }
    events += week;
    if (weekIndex < std::abs(weekCount))
        readSectionPage(html);
    else
        end(true);
}

void ScheduleInternetLoader::end(bool ok)
{
    webView->close();
    emit loadFinished(ok);
}

QUrl ScheduleInternetLoader::classListUrl() const
{
    return timetableUrl(ReportPages::classListPath(sectionValue, semesterValue, weekDate));
}

QUrl ScheduleInternetLoader::reportUrl() const
{
    return timetableUrl(ReportPages::reportPath(classValue, sectionValue, semesterValue, weekDate));
}

void ScheduleInternetLoader::load(const QUrl& url)
{
    loadingFor = download;
    webView->load(url);
}

bool ScheduleInternetLoader::stillCurrent(quint64 current) const
{
    return download == current;
}
