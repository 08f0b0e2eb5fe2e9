/*
 * Derives every event from its index and `first` alone, so equal arguments give equal timetables.
 */
#include "sampleevents.h"

QVector<Event> makeSampleEvents(int count, const QDateTime& first)
{
    QVector<Event> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        Event e;
        e.name = QStringLiteral("Analyse %1 pour ing\u00e9nieurs").arg(i % 97);
        e.start = first.addSecs(qint64(i) * 3600);
        // 6300 s is 1 h 45 min, so an event overlaps its successor, 3600 s later, by 45 minutes.
        e.end = e.start.addSecs(6300);
        e.type = Event::Type(i % 4);
        e.notes << QStringLiteral("Cours obligatoire.") << QStringLiteral("Professeur : R. Martin");
        e.locations << QStringLiteral("CO %1").arg(i % 20);
        if (i % 3 == 0)
            e.locations << QStringLiteral("CM 1 %1").arg(i % 7);
        events << e;
    }
    return events;
}
