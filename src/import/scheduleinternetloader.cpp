#include "import/scheduleinternetloader.h"

#include "import/logging.h"
#include "import/reportpages.h"
#include "platform/locations.h"
#include "platform/webpage.h"
#include "schedule/schedule.h"

#include <QInputDialog>
#include <QPointer>

#include <algorithm>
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

const QVector<Event>& ScheduleInternetLoader::downloadedEvents() const
{
    return events;
}

ImportChoices ScheduleInternetLoader::choices() const
{
    return ImportChoices{sectionValue, className, weekCount};
}

void ScheduleInternetLoader::setToday(const QDate& day)
{
    fixedToday = day;
}

bool ScheduleInternetLoader::isRunning() const
{
    return running;
}

void ScheduleInternetLoader::startDownload()
{
    const bool replacesReimport = running && !asking;
    const quint64 current = ++download;
    // A page of an earlier download that is still loading ends unread; this download's first
    // load replaces it.
    loadingFor = 0;
    asking = true;
    running = true;
    QPointer<ScheduleInternetLoader> self(this);
    if (replacesReimport)
        giveUpReimport();
    if (!self || !stillCurrent(current))
        return;
    bool ok = false;
    const int count = QInputDialog::getInt(dialogParent, tr("Question"), tr("How many weeks do you wish to download ?"),
                                           7, ImportChoices::FewestWeeks, ImportChoices::MostWeeks, 1, &ok);
    if (!self || !stillCurrent(current))
        return;
    weekCount = count;
    if (!ok || count == 0) {
        running = false;
        emit loadFinished(false);
        return;
    }
    begin();
}

bool ScheduleInternetLoader::startReimport(const ImportChoices& choices)
{
    // The user's import is not broken off by one that nobody asked for.
    if (running || !choices.isComplete())
        return false;
    ++download;
    loadingFor = 0;
    asking = false;
    running = true;
    given = choices;
    weekCount = choices.weeks;
    begin();
    return true;
}

void ScheduleInternetLoader::begin()
{
    today = fixedToday.isValid() ? fixedToday : QDate::currentDate();
    step = SectionPage;
    weekIndex = 0;
    sectionValue = 0;
    className.clear();
    events.clear();
    load(timetableUrl(ReportPages::startPath()));
}

void ScheduleInternetLoader::giveUpReimport()
{
    webView->close();
    qCDebug(importLog, "The timetable's import by itself gives way to the user's.");
    emit reimportFinished(Failed);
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
        end(Failed);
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
    if (asking) {
        const quint64 current = download;
        QPointer<ScheduleInternetLoader> self(this);
        bool ok = false;
        const QString section = QInputDialog::getItem(dialogParent, tr("Schedule choice :"),
                                                      tr("Select your section :"), page.sections, 0, false, &ok);
        if (!self || !stillCurrent(current))
            return;
        if (!ok) {
            end(Failed);
            return;
        }
        sectionValue = page.options.value(section, 0);
    } else {
        // A page without a single section is no filter page (a maintenance notice, an error
        // page sent with status 200): the walk failed, it does not tell that the section went.
        if (page.sections.isEmpty()) {
            qCDebug(importLog, "No section on the filter page.");
            end(Failed);
            return;
        }
        const bool listed = std::any_of(page.sections.cbegin(), page.sections.cend(), [&page, this](const QString& name) {
            return page.options.value(name) == given.sectionValue;
        });
        if (!listed) {
            qCDebug(importLog) << "The filter page no longer lists the section" << given.sectionValue;
            end(NotListed);
            return;
        }
        sectionValue = given.sectionValue;
    }
    semesterValue = ReportPages::semesterValue(page, today);
    step = ClassPage;
    ++weekIndex;
    load(classListUrl());
}

void ScheduleInternetLoader::readClassPage(const QString& html)
{
    const QMap<QString, int> classes = ReportPages::scanClassPage(html);
    webView->close();
    if (asking) {
        const quint64 current = download;
        QPointer<ScheduleInternetLoader> self(this);
        bool ok = false;
        const QString name = QInputDialog::getItem(dialogParent, tr("Schedule choice :"), tr("Select your class :"),
                                                   classes.keys(), 0, false, &ok);
        if (!self || !stillCurrent(current))
            return;
        if (!ok) {
            end(Failed);
            return;
        }
        className = name;
    } else {
        // As on the filter page: a list without a single class is no class list.
        if (classes.isEmpty()) {
            qCDebug(importLog, "No class on the class list.");
            end(Failed);
            return;
        }
        if (!classes.contains(given.className)) {
            qCDebug(importLog).noquote() << "The class list no longer lists" << given.className;
            end(NotListed);
            return;
        }
        className = given.className;
    }
    classValue = classes.value(className, 0);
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
        end(Failed);
        return;
    }
    events += week;
    if (weekIndex < std::abs(weekCount))
        readSectionPage(html);
    else
        end(Imported);
}

void ScheduleInternetLoader::end(Outcome outcome)
{
    webView->close();
    running = false;
    if (asking)
        emit loadFinished(outcome == Imported);
    else
        emit reimportFinished(outcome);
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
