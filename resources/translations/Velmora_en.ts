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
</TS>
