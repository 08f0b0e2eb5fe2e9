// Loading and saving a 10,000-event timetable, against a bare streaming pass over the same XML.
#include "schedule/schedule.h"

#include "sampleevents.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

namespace {

// The lower bound of writing: the same elements and attributes, no file, no checks.
void bareWrite(const QVector<Event>& events, QIODevice* device)
{
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE schedulerot>"));
    w.writeStartElement(QStringLiteral("schedulerot"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    for (const Event& e : events) {
        w.writeStartElement(QStringLiteral("event"));
        w.writeAttribute(QStringLiteral("name"), e.name);
        w.writeAttribute(QStringLiteral("startDate"), QString::number(e.start.toSecsSinceEpoch()));
        w.writeAttribute(QStringLiteral("endDate"), QString::number(e.end.toSecsSinceEpoch()));
        w.writeAttribute(QStringLiteral("type"), e.typeName(false));
        for (const QString& n : e.notes) {
            w.writeEmptyElement(QStringLiteral("note"));
            w.writeAttribute(QStringLiteral("value"), n);
        }
        for (const QString& l : e.locations) {
            w.writeEmptyElement(QStringLiteral("location"));
            w.writeAttribute(QStringLiteral("value"), l);
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
}

// The lower bound of reading: every token of the file, nothing kept.
qint64 bareRead(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&f);
    qint64 tokens = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            tokens += r.attributes().size();
    }
    return tokens;
}

template <typename F>
double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("schedule.xml");
    const QString barePath = dir.filePath("bare.xml");
    Schedule schedule(makeSampleEvents(10000), nullptr);
    schedule.setFileName(path);

    // Each round times the program's pass and its bare twin back to back, so that both see the
    // same machine; the best of each over all rounds is compared.
    const int rounds = 25;
    int loadedEvents = 0;
    double save = 1e300, bareSave = 1e300, load = 1e300, bareLoad = 1e300;
    for (int i = 0; i < rounds; ++i) {
        save = std::min(save, timed([&] { schedule.save(); }));
        bareSave = std::min(bareSave, timed([&] {
            QFile f(barePath);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            bareWrite(*schedule.getEvents(), &f);
        }));
        {
            // As at start-up: into an empty store; releasing it afterwards is not part of loading.
            Schedule loaded;
            loaded.setFileName(path);
            load = std::min(load, timed([&] { loaded.load(); }));
            loadedEvents = loaded.size();
        }
        bareLoad = std::min(bareLoad, timed([&] { bareRead(path); }));
    }

    if (loadedEvents != 10000) {
        std::printf("load read %d events instead of 10000\n", loadedEvents);
        return 1;
    }
    std::printf("save 10000 events: %.2f ms, bare writer %.2f ms, ratio %.2f (goal <= 1.5)\n", save / 1e6,
                bareSave / 1e6, save / bareSave);
    std::printf("load 10000 events: %.2f ms, bare reader %.2f ms, ratio %.2f (goal <= 1.5)\n", load / 1e6,
                bareLoad / 1e6, load / bareLoad);
    return 0;
}
