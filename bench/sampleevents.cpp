/*
 * Builds a timetable without randomness, deriving what varies between events from the index alone.
 */
#include "sampleevents.h"

#include <QDateTime>

QVector<Event> makeSampleEvents(int count)
{
    QVector<Event> events;
    events.reserve(count);
    const QDateTime monday(QDate(2026, 9, 14), QTime(8, 15));
    for (int i = 0; i < count; ++i) {
        Event e;
        e.name = QStringLiteral("Analyse %1 pour ing\u00e9nieurs").arg(i % 97);
        e.start = monday.addSecs(qint64(i) * 3600);
        // 6300 s is 105 minutes, so neighbours overlap: event 0 runs 8:15 to 10:00, event 1 starts
        // at 9:15.
        e.end = e.start.addSecs(6300);
        e.type = Event::Type(i % 4);
        e.notes << QStringLiteral("Cours obligatoire.") << QStringLiteral("Professeur : R. Martin");
        e.locations << QStringLiteral("CO %1").arg(i % 20);
        // Indices 0, 3, 6 and so on carry two locations, the others one.
        if (i % 3 == 0)
            e.locations << QStringLiteral("CM 1 %1").arg(i % 7);
        events << e;
    }
    return events;
}
