<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CamiproWidget</name>
    <message>
        <source>Camipro</source>
        <translation>Camipro</translation>
    </message>
    <message>
        <source>Campus card balance</source>
        <translation>Guthaben der Campus-Karte</translation>
    </message>
    <message>
        <source>Press to configure.</source>
        <translation>Zum Einrichten tippen.</translation>
    </message>
    <message>
        <source>Updating...
Press to abort.</source>
        <translation>Aktualisierung...
Zum Abbrechen tippen.</translation>
    </message>
    <message>
        <source>d MMMM, hh:mm</source>
        <extracomment>When the balance was read (QLocale&apos;s date pattern): &quot;7 March, 08:42&quot; in English.</extracomment>
        <translation>d. MMMM, hh:mm</translation>
    </message>
    <message>
        <source>Last updated %1.
Press to update.</source>
        <translation>Stand: %1.
Zum Aktualisieren tippen.</translation>
    </message>
    <message>
        <source>Loading failed !</source>
        <translation>Laden fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
</context>
<context>
    <name>CourseWidget</name>
    <message>
        <source>Agenda</source>
        <translation>Stundenplan</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Show the room on the map</source>
        <translation>Raum auf dem Plan zeigen</translation>
    </message>
    <message>
        <source>Open the week view</source>
        <translation>Wochenansicht öffnen</translation>
    </message>
    <message>
        <source>Next course</source>
        <translation>Nächste Veranstaltung</translation>
    </message>
    <message>
        <source>Select room</source>
        <translation>Raum wählen</translation>
    </message>
    <message>
        <source>Please select your room</source>
        <translation>Bitte den Raum wählen</translation>
    </message>
    <message>
        <source>No next events.</source>
        <translation>Keine weiteren Termine.</translation>
    </message>
    <message>
        <source>No specified
room.</source>
        <translation>Kein Raum
angegeben.</translation>
    </message>
    <message>
        <source>Tomorrow
%1</source>
        <translation>Morgen
%1</translation>
    </message>
    <message>
        <source>%1, today from %2 to %3.</source>
        <translation>%1, heute von %2 bis %3.</translation>
    </message>
    <message>
        <source>%1, tomorrow from %2 to %3.</source>
        <translation>%1, morgen von %2 bis %3.</translation>
    </message>
    <message>
        <source>%1, %2, from %3 to %4.</source>
        <translation>%1, %2, von %3 bis %4.</translation>
    </message>
    <message>
        <source>Room: %1.</source>
        <translation>Raum: %1.</translation>
    </message>
    <message>
        <source>Rooms: %1.</source>
        <translation>Räume: %1.</translation>
    </message>
    <message>
        <source>Press to download schedule.</source>
        <translation>Tippen, um den Stundenplan zu laden.</translation>
    </message>
    <message>
        <source>Please wait...
Push to abort.</source>
        <translation>Bitte warten...
Zum Abbrechen tippen.</translation>
    </message>
    <message>
        <source>Internet schedule download failed.
Press to retry.</source>
        <translation>Laden des Stundenplans fehlgeschlagen.
Zum Wiederholen tippen.</translation>
    </message>
    <message>
        <source>Room changed today: none was given before.</source>
        <translation>Raum heute geändert: vorher war keiner angegeben.</translation>
    </message>
    <message>
        <source>Room changed today: it was %1.</source>
        <translation>Raum heute geändert: vorher %1.</translation>
    </message>
</context>
<context>
    <name>EventRemover</name>
    <message>
        <source>Select the courses you don&apos;t go to, then validate.</source>
        <translation>Wählen Sie die Kurse, die Sie nicht besuchen, und bestätigen Sie.</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>FavDishesDialog</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>Auswahl entfernen</translation>
    </message>
    <message>
        <source>Favorite dishes</source>
        <translation>Lieblingsgerichte</translation>
    </message>
</context>
<context>
    <name>GasparDialog</name>
    <message>
        <source>Remember password</source>
        <translation>Passwort speichern</translation>
    </message>
    <message>
        <source>Remembering password may be unsafe !</source>
        <translation>Das Passwort zu speichern kann unsicher sein!</translation>
    </message>
    <message>
        <source>Username :</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password :</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>The password cannot be remembered: no secure store answers. It is kept only until Velmora closes.</source>
        <translation>Das Passwort kann nicht gespeichert werden: Kein sicherer Speicher antwortet. Es bleibt nur erhalten, bis Velmora beendet wird.</translation>
    </message>
</context>
<context>
    <name>HeaderWidget</name>
    <message>
        <source>Current event</source>
        <translation>Aktueller Termin</translation>
    </message>
    <message>
        <source>Current Event: </source>
        <translation>Aktueller Termin: </translation>
    </message>
    <message>
        <source>%1, from %2 to %3</source>
        <translation>%1, von %2 bis %3</translation>
    </message>
    <message>
        <source>No current event.</source>
        <translation>Zurzeit kein Termin.</translation>
    </message>
</context>
<context>
    <name>HomeWidget</name>
    <message>
        <source>Velmora</source>
        <translation>Velmora</translation>
    </message>
</context>
<context>
    <name>MapWidget</name>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>%1/mobile is unreachable.</source>
        <translation>%1/mobile ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>page loaded</source>
        <translation>Seite geladen</translation>
    </message>
    <message>
        <source>request finished</source>
        <translation>Anfrage beendet</translation>
    </message>
    <message>
        <source>Reply error with %1/mobile</source>
        <translation>Fehlerhafte Antwort von %1/mobile</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Type : </source>
        <translation>Typ: </translation>
    </message>
    <message>
        <source>Notes </source>
        <translation>Notizen: </translation>
    </message>
    <message>
        <source>course</source>
        <translation>Vorlesung</translation>
    </message>
    <message>
        <source>exercice</source>
        <translation>Übung</translation>
    </message>
    <message>
        <source>practical</source>
        <translation>Praktikum</translation>
    </message>
    <message>
        <source>other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>dddd d MMMM</source>
        <extracomment>How an event&apos;s day reads (QLocale&apos;s date pattern): &quot;Monday 7 March&quot; in English.</extracomment>
        <translation>dddd, d. MMMM</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>von %1 bis %2</translation>
    </message>
</context>
<context>
    <name>RestoButton</name>
    <message>
        <source>Menus</source>
        <translation>Menüs</translation>
    </message>
    <message>
        <source>Click to compare.</source>
        <translation>Tippen zum Vergleichen.</translation>
    </message>
    <message>
        <source>Restaurant suggestion</source>
        <translation>Restaurant-Vorschlag</translation>
    </message>
    <message>
        <source>&lt;font size=12px&gt;Why not&lt;/font&gt; %1 &lt;font size=12px&gt;(%2)&lt;/font&gt; ?</source>
        <translation>&lt;font size=12px&gt;Wie wäre es mit&lt;/font&gt; %1 &lt;font size=12px&gt;(%2)&lt;/font&gt;?</translation>
    </message>
    <message>
        <source>Why not %1 (%2)?</source>
        <translation>Wie wäre es mit %1 (%2)?</translation>
    </message>
    <message>
        <source>Press to see the menus.</source>
        <translation>Tippen, um die Menüs zu sehen.</translation>
    </message>
</context>
<context>
    <name>RestoWidget</name>
    <message>
        <source>Favorite dishes</source>
        <translation>Lieblingsgerichte</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>%1 is unreachable.</source>
        <translation>%1 ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>No menu.</source>
        <translation>Kein Menü.</translation>
    </message>
</context>
<context>
    <name>SaveWarning</name>
    <message>
        <source>Timetable not saved</source>
        <translation>Stundenplan nicht gespeichert</translation>
    </message>
    <message>
        <source>The timetable could not be written to %1: the disk may be full or the folder not writable. The change is kept until Velmora is closed.</source>
        <translation>Der Stundenplan konnte nicht in %1 geschrieben werden: Vielleicht ist der Datenträger voll oder der Ordner schreibgeschützt. Die Änderung bleibt erhalten, bis Velmora beendet wird.</translation>
    </message>
</context>
<context>
    <name>Schedule</name>
    <message>
        <source>The file is not a valid schedule file.</source>
        <translation>Die Datei ist keine gültige Stundenplandatei.</translation>
    </message>
</context>
<context>
    <name>ScheduleEventWidget</name>
    <message>
        <source>&lt;b&gt;Time :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Zeit:&lt;/b&gt; </translation>
    </message>
    <message>
        <source>&lt;b&gt;Date :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Datum:&lt;/b&gt; </translation>
    </message>
    <message>
        <source>&lt;b&gt;Location(s) :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Räume:&lt;/b&gt; </translation>
    </message>
    <message>
        <source>&lt;b&gt;Notes :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Notizen:&lt;/b&gt; </translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Do you really want to remove this event ?</source>
        <translation>Diesen Termin wirklich entfernen?</translation>
    </message>
</context>
<context>
    <name>ScheduleInternetLoader</name>
    <message>
        <source>Compulsory.</source>
        <translation>Pflichtfach.</translation>
    </message>
    <message>
        <source>Optional.</source>
        <translation>Wahlfach.</translation>
    </message>
    <message>
        <source>Professor : %1</source>
        <translation>Professor: %1</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>How many weeks do you wish to download ?</source>
        <translation>Wie viele Wochen sollen geladen werden?</translation>
    </message>
    <message>
        <source>Schedule choice :</source>
        <translation>Stundenplan wählen</translation>
    </message>
    <message>
        <source>Select your section :</source>
        <translation>Studiengang wählen:</translation>
    </message>
    <message>
        <source>Select your class :</source>
        <translation>Klasse wählen:</translation>
    </message>
</context>
<context>
    <name>ScheduleWidget</name>
    <message>
        <source>No events this week.</source>
        <translation>Keine Termine in dieser Woche.</translation>
    </message>
    <message>
        <source>Current week.</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Next week.</source>
        <translation>Nächste Woche</translation>
    </message>
    <message numerus="yes">
        <source>In %n weeks</source>
        <translation>
            <numerusform>In %n Woche</numerusform>
            <numerusform>In %n Wochen</numerusform>
        </translation>
    </message>
    <message>
        <source>dd.MM.yyyy</source>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>Week from %1 to %2</source>
        <translation>Woche vom %1 bis %2</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>There are no other weeks.</source>
        <translation>Es gibt keine weiteren Wochen.</translation>
    </message>
    <message>
        <source>Week selection</source>
        <translation>Woche wählen</translation>
    </message>
    <message>
        <source>Please select a week.</source>
        <translation>Bitte eine Woche wählen.</translation>
    </message>
    <message>
        <source>Earlier days</source>
        <translation>Frühere Tage</translation>
    </message>
    <message>
        <source>Later days</source>
        <translation>Spätere Tage</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Velmora shows your day on campus: the course going on now and the next one, the next metro departures, your campus card balance and today&apos;s menus.</source>
        <translation>Velmora zeigt Ihren Tag auf dem Campus: die laufende und die nächste Veranstaltung, die nächsten Abfahrten der Metro, das Guthaben Ihrer Campus-Karte und die Menüs des Tages.</translation>
    </message>
    <message>
        <source>Data folder: %1 (VELMORA_DATA_DIR chooses another)</source>
        <translation>Datenordner: %1 (VELMORA_DATA_DIR wählt einen anderen)</translation>
    </message>
    <message>
        <source>Settings file: %1</source>
        <translation>Einstellungsdatei: %1</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Unerwartetes Argument: %1</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot; for more information.</source>
        <translation>Weitere Informationen mit &quot;%1 --help&quot;.</translation>
    </message>
    <message>
        <source>Start without a window; the reminders go on. The window comes with the tray icon or another start.</source>
        <translation>Ohne Fenster starten; die Erinnerungen laufen weiter. Das Fenster öffnet sich über das Symbol im Infobereich oder einen weiteren Start.</translation>
    </message>
</context>
<context>
    <name>StationDialog</name>
    <message>
        <source>Choose your station</source>
        <translation>Station wählen</translation>
    </message>
</context>
<context>
    <name>TsolWidget</name>
    <message>
        <source>M1 metro</source>
        <translation>Metro M1</translation>
    </message>
    <message>
        <source>Download failed. Please check your connection and retry.</source>
        <translation>Laden fehlgeschlagen. Bitte die Verbindung prüfen und erneut versuchen.</translation>
    </message>
    <message>
        <source>Choose the station</source>
        <translation>Station wählen</translation>
    </message>
    <message>
        <source>---</source>
        <translation>---</translation>
    </message>
    <message>
        <source>Metro departures</source>
        <translation>Abfahrten der Metro</translation>
    </message>
    <message>
        <source>Towards %1: %2.</source>
        <translation>Richtung %1: %2.</translation>
    </message>
    <message>
        <source>no departure known</source>
        <translation>keine Abfahrt bekannt</translation>
    </message>
    <message>
        <source>%1, then %2</source>
        <translation>%1, dann %2</translation>
    </message>
    <message>
        <source>Station %1.</source>
        <translation>Station %1.</translation>
    </message>
    <message>
        <source>Updating...</source>
        <translation>Aktualisierung...</translation>
    </message>
    <message>
        <source>Offline, as of %1</source>
        <translation>Offline, Stand %1</translation>
    </message>
    <message>
        <source>as of %1</source>
        <translation>Stand %1</translation>
    </message>
    <message>
        <source>Offline.</source>
        <translation>Offline.</translation>
    </message>
    <message>
        <source>Departures as of %1.</source>
        <translation>Abfahrten, Stand %1.</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>Auto update</source>
        <translation>Automatisch aktualisieren</translation>
    </message>
    <message>
        <source>Schedule settings</source>
        <translation>Stundenplan laden</translation>
    </message>
    <message>
        <source>Camipro settings</source>
        <translation>Camipro-Guthaben</translation>
    </message>
    <message>
        <source>Reload TSOL</source>
        <translation>TSOL neu laden</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Welcome to Velmora !</source>
        <translation>Willkommen bei Velmora!</translation>
    </message>
    <message>
        <source>Do you want to enable automaticinformations update ?</source>
        <translation>Sollen die Informationen automatisch aktualisiert werden?</translation>
    </message>
    <message>
        <source>Previous week</source>
        <translation>Vorherige Woche</translation>
    </message>
    <message>
        <source>Next week</source>
        <translation>Nächste Woche</translation>
    </message>
    <message>
        <source>Go to week</source>
        <translation>Woche wählen</translation>
    </message>
    <message>
        <source>Remove events</source>
        <translation>Termine entfernen</translation>
    </message>
    <message>
        <source>Export schedule</source>
        <translation>Stundenplan exportieren</translation>
    </message>
    <message>
        <source>Remove event</source>
        <translation>Termin entfernen</translation>
    </message>
    <message>
        <source>About Velmora</source>
        <translation>Über Velmora</translation>
    </message>
    <message>
        <source>&lt;b&gt;Velmora&lt;/b&gt; %1&lt;br&gt;Your campus companion: timetable, metro, campus card and restaurants on one screen.&lt;br&gt;&lt;br&gt;Written by the Velmora team.</source>
        <translation>&lt;b&gt;Velmora&lt;/b&gt; %1&lt;br&gt;Ihr Begleiter auf dem Campus: Stundenplan, Metro, Campus-Karte und Restaurants auf einem Bildschirm.&lt;br&gt;&lt;br&gt;Geschrieben vom Velmora-Team.</translation>
    </message>
    <message>
        <source>Language...</source>
        <translation>Sprache...</translation>
    </message>
    <message>
        <source>System language</source>
        <translation>Sprache des Systems</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Velmora speaks the chosen language from its next start.</source>
        <translation>Velmora spricht die gewählte Sprache ab dem nächsten Start.</translation>
    </message>
    <message>
        <source>Export was successful</source>
        <translation>Export erfolgreich</translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) left out because they end before they start.</source>
        <translation>
            <numerusform>%n Termin ausgelassen, weil er endet, bevor er beginnt.</numerusform>
            <numerusform>%n Termine ausgelassen, weil sie enden, bevor sie beginnen.</numerusform>
        </translation>
    </message>
    <message>
        <source>information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Open in calendar</source>
        <translation>Im Kalender öffnen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>The export to the calendar failed.</source>
        <translation>Der Export in den Kalender ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The timetable file was damaged: only the events before the damage could be read. The damaged file has been kept as %1.</source>
        <translation>Die Stundenplandatei war beschädigt: Nur die Termine vor der beschädigten Stelle konnten gelesen werden. Die beschädigte Datei wurde als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Erinnerungen</translation>
    </message>
    <message>
        <source>Velmora: reminders on</source>
        <translation>Velmora: Erinnerungen aktiv</translation>
    </message>
    <message>
        <source>Open Velmora</source>
        <translation>Velmora öffnen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Remove from the desktop calendar</source>
        <translation>Aus dem Kalender des Desktops entfernen</translation>
    </message>
    <message>
        <source>The timetable also shows in the desktop&apos;s calendar, as %1.</source>
        <translation>Der Stundenplan erscheint auch im Kalender des Desktops, als %1.</translation>
    </message>
    <message>
        <source>The timetable no longer shows in the desktop&apos;s calendar, and imports no longer write the exported calendar again: &quot;%1&quot; brings both back.</source>
        <translation>Der Stundenplan erscheint nicht mehr im Kalender des Desktops, und Importe schreiben den exportierten Kalender nicht mehr neu: „%1“ stellt beides wieder her.</translation>
    </message>
    <message>
        <source>The timetable could not be removed from the desktop&apos;s calendar.</source>
        <translation>Der Stundenplan konnte nicht aus dem Kalender des Desktops entfernt werden.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Open Velmora</source>
        <translation>Velmora öffnen</translation>
    </message>
</context>
<context>
    <name>DishNotice</name>
    <message>
        <source>%1 serves your favourite dishes today</source>
        <translation>%1 serviert heute Ihre Lieblingsgerichte</translation>
    </message>
</context>
<context>
    <name>LeaveNow</name>
    <message>
        <source>%1 at %2</source>
        <translation>%1 um %2</translation>
    </message>
    <message>
        <source>%1 at %2 in %3</source>
        <translation>%1 um %2 in %3</translation>
    </message>
    <message>
        <source>Starts in %1 min.</source>
        <translation>Beginnt in %1 Min.</translation>
    </message>
    <message>
        <source>Leave %1 by %2: the metro at %2 (in %3 min) gets you there in time, and so does the next one at %4 (in %5 min).</source>
        <translation>Ab %1 bis %2 losfahren: Die Metro um %2 (in %3 Min.) bringt Sie rechtzeitig hin, die nächste um %4 (in %5 Min.) ebenfalls.</translation>
    </message>
    <message>
        <source>Leave %1 by %2: the metro at %2 (in %3 min) gets you there in time.</source>
        <translation>Ab %1 bis %2 losfahren: Die Metro um %2 (in %3 Min.) bringt Sie rechtzeitig hin.</translation>
    </message>
    <message>
        <source>Leave %1 by %2, with the earliest metro (in %3 min): none gets you there in time.</source>
        <translation>Ab %1 bis %2 losfahren, mit der frühesten Metro (in %3 Min.): Keine bringt Sie rechtzeitig hin.</translation>
    </message>
    <message>
        <source>Leave %1 by %2 at the latest: the departures are unknown.</source>
        <translation>Spätestens um %2 ab %1 losfahren: Die Abfahrten sind nicht bekannt.</translation>
    </message>
    <message>
        <source>Departures as of %1.</source>
        <translation>Abfahrten, Stand %1.</translation>
    </message>
</context>
<context>
    <name>RemindersDialog</name>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Erinnerungen</translation>
    </message>
    <message>
        <source>Tell me when to leave for the next course</source>
        <translation>Sagen, wann ich zur nächsten Veranstaltung aufbrechen muss</translation>
    </message>
    <message>
        <source>Tell me when a favourite dish is on today&apos;s menu</source>
        <translation>Sagen, wenn ein Lieblingsgericht auf dem Menü des Tages steht</translation>
    </message>
    <message>
        <source>Start at login, in the background</source>
        <translation>Bei der Anmeldung im Hintergrund starten</translation>
    </message>
    <message>
        <source>Remind me before leaving</source>
        <translation>Vor dem Aufbruch erinnern</translation>
    </message>
    <message>
        <source>Metro ride, per stop</source>
        <translation>Metrofahrt pro Haltestelle</translation>
    </message>
    <message>
        <source>Walk from ZIDE to the room</source>
        <translation>Fussweg von ZIDE zum Raum</translation>
    </message>
    <message>
        <source>Look at the menus at</source>
        <translation>Menüs anschauen um</translation>
    </message>
    <message>
        <source>The start at login could not be set up.</source>
        <translation>Der Start bei der Anmeldung konnte nicht eingerichtet werden.</translation>
    </message>
    <message>
        <source>The start at login could not be removed.</source>
        <translation>Der Start bei der Anmeldung konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Home station: %1, your most picked</source>
        <translation>Heimatstation: %1, Ihre meistgewählte</translation>
    </message>
    <message>
        <source>Home station: %1</source>
        <translation>Heimatstation: %1</translation>
    </message>
    <message>
        <source>Pick another station</source>
        <translation>Andere Station wählen</translation>
    </message>
    <message>
        <source>Tell me when my timetable changes in the coming two weeks</source>
        <translation>Sagen, wenn sich mein Stundenplan in den kommenden zwei Wochen ändert</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Velmora is already running: its window was brought up.</source>
        <translation>Velmora läuft bereits: sein Fenster wurde nach vorn geholt.</translation>
    </message>
    <message>
        <source>another process holds the instance&apos;s name on the session bus and does not answer as Velmora; running on its own</source>
        <translation>ein anderer Prozess hält den Namen der Instanz auf dem Sitzungsbus und antwortet nicht wie Velmora; dieser Start läuft für sich allein</translation>
    </message>
</context>
<context>
    <name>TimetableNotice</name>
    <message>
        <source>dddd d MMMM</source>
        <extracomment>How a day further than a week away reads in a change of the timetable (QLocale&apos;s date pattern): &quot;Tuesday 19 March&quot; in English.</extracomment>
        <translation>dddd, d. MMMM</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>A day and a time of day, as a change of the timetable names them: &quot;Tuesday 10:15&quot;.</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>no room given any more (was %1)</source>
        <translation>kein Raum mehr angegeben (vorher %1)</translation>
    </message>
    <message>
        <source>now in %1</source>
        <translation>jetzt in %1</translation>
    </message>
    <message>
        <source>now in %1 (was %2)</source>
        <translation>jetzt in %1 (vorher %2)</translation>
    </message>
    <message>
        <source>moved to %1</source>
        <comment>another day and time</comment>
        <translation>verschoben auf %1</translation>
    </message>
    <message>
        <source>moved to %1</source>
        <comment>another time of the same day</comment>
        <translation>verschoben auf %1</translation>
    </message>
    <message>
        <source>now ends at %1</source>
        <translation>endet jetzt um %1</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A move, then a change of room: &quot;moved to 14:15, now in CO 2 (was CO 1)&quot;.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>fällt aus</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>new, in %1</source>
        <translation>neu, in %1</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <extracomment>One change of the timetable: the event&apos;s name, its day and time, what changed.</extracomment>
        <translation>%1, %2: %3</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n changes in your timetable</source>
        <translation>
            <numerusform>%n Änderung in Ihrem Stundenplan</numerusform>
            <numerusform>%n Änderungen in Ihrem Stundenplan</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TimetableUpdater</name>
    <message>
        <source>The timetable for %1 is no longer listed: import it again</source>
        <translation>Der Stundenplan für %1 wird nicht mehr angeboten: Importieren Sie ihn erneut</translation>
    </message>
    <message>
        <source>Velmora keeps the timetable it has until you import it again.</source>
        <translation>Velmora behält den bisherigen Stundenplan, bis Sie ihn erneut importieren.</translation>
    </message>
</context>
</TS>
