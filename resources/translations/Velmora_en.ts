<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ScheduleWidget</name>
    <message numerus="yes">
        <source>In %n weeks</source>
        <translation>
            <numerusform>In %n week</numerusform>
            <numerusform>In %n weeks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message numerus="yes">
        <source>%n event(s) left out because they end before they start.</source>
        <translation>
            <numerusform>%n event left out because it ends before it starts.</numerusform>
            <numerusform>%n events left out because they end before they start.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TimetableNotice</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n changes in your timetable</source>
        <translation>
            <numerusform>%n change in your timetable</numerusform>
            <numerusform>%n changes in your timetable</numerusform>
        </translation>
    </message>
</context>
</TS>
