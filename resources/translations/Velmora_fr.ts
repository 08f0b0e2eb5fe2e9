<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QObject</name>
    <message>
        <source>course</source>
        <translation>cours</translation>
    </message>
    <message>
        <source>exercice</source>
        <translation>exercices</translation>
    </message>
    <message>
        <source>practical</source>
        <translation>travaux pratiques</translation>
    </message>
    <message>
        <source>other</source>
        <translation>autre</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>de %1 à %2</translation>
    </message>
    <message>
        <source>dddd d MMMM</source>
        <extracomment>How an event&apos;s day reads (QLocale&apos;s date pattern): &quot;Monday 7 March&quot; in English.</extracomment>
        <translation>dddd d MMMM</translation>
    </message>
    <message>
        <source>Type : </source>
        <translation>Type : </translation>
    </message>
    <message>
        <source>Notes </source>
        <translation>Notes </translation>
    </message>
</context>
<context>
    <name>Schedule</name>
    <message>
        <source>The file is not a valid schedule file.</source>
        <translation>Le fichier .xml ne correspond pas à un emploi de temps.</translation>
    </message>
</context>
<context>
    <name>HeaderWidget</name>
    <message>
        <source>Current Event: </source>
        <translation>Evènement courant: </translation>
    </message>
    <message>
        <source>No current event.</source>
        <translation>Aucune activité actuellement.</translation>
    </message>
    <message>
        <source>Current event</source>
        <translation>Activité en cours</translation>
    </message>
    <message>
        <source>%1, from %2 to %3</source>
        <translation>%1, de %2 à %3</translation>
    </message>
</context>
<context>
    <name>TsolWidget</name>
    <message>
        <source>M1 metro</source>
        <translation>Métro M1</translation>
    </message>
    <message>
        <source>Download failed. Please check your connection and retry.</source>
        <translation>Echec du chargement. Vérifiez votre connection.</translation>
    </message>
    <message>
        <source>---</source>
        <translation>---</translation>
    </message>
    <message>
        <source>Choose the station</source>
        <translation>Choisir la station</translation>
    </message>
    <message>
        <source>Metro departures</source>
        <translation>Départs du métro</translation>
    </message>
    <message>
        <source>Towards %1: %2.</source>
        <translation>Direction %1 : %2.</translation>
    </message>
    <message>
        <source>no departure known</source>
        <translation>aucun départ connu</translation>
    </message>
    <message>
        <source>%1, then %2</source>
        <translation>%1, puis %2</translation>
    </message>
    <message>
        <source>Station %1.</source>
        <translation>Station %1.</translation>
    </message>
    <message>
        <source>Updating...</source>
        <translation>Actualisation...</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>as of %1</source>
        <translation>à %1</translation>
    </message>
    <message>
        <source>Offline, as of %1</source>
        <translation>Hors ligne, à %1</translation>
    </message>
    <message>
        <source>Offline.</source>
        <translation>Hors ligne.</translation>
    </message>
    <message>
        <source>Departures as of %1.</source>
        <translation>Départs à %1.</translation>
    </message>
</context>
<context>
    <name>StationDialog</name>
    <message>
        <source>Choose your station</source>
        <translation>Choisissez votre station</translation>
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
    <name>Window</name>
    <message>
        <source>Auto update</source>
        <translation>Mise à jour automatique</translation>
    </message>
    <message>
        <source>Schedule settings</source>
        <translation>Télécharger emploi du temps</translation>
    </message>
    <message>
        <source>Camipro settings</source>
        <translation>Crédit Camipro</translation>
    </message>
    <message>
        <source>Reload TSOL</source>
        <translation>Recharger TSOL</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Welcome to Velmora !</source>
        <translation>Bienvenue à Velmora !</translation>
    </message>
    <message>
        <source>Do you want to enable automaticinformations update ?</source>
        <translation>Voulez-vous activer les actualisations automatiques?</translation>
    </message>
    <message>
        <source>About Velmora</source>
        <translation>À propos de Velmora</translation>
    </message>
    <message>
        <source>Language...</source>
        <translation>Langue...</translation>
    </message>
    <message>
        <source>System language</source>
        <translation>Langue du système</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Velmora speaks the chosen language from its next start.</source>
        <translation>Velmora parlera la langue choisie dès son prochain démarrage.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Velmora&lt;/b&gt; %1&lt;br&gt;Your campus companion: timetable, metro, campus card and restaurants on one screen.&lt;br&gt;&lt;br&gt;Written by the Velmora team.</source>
        <translation>&lt;b&gt;Velmora&lt;/b&gt; %1&lt;br&gt;Votre compagnon du campus : emploi du temps, métro, carte Camipro et restaurants sur un seul écran.&lt;br&gt;&lt;br&gt;Écrit par l'équipe Velmora.</translation>
    </message>
    <message>
        <source>Previous week</source>
        <translation>Semaine précédente</translation>
    </message>
    <message>
        <source>Next week</source>
        <translation>Semaine prochaine</translation>
    </message>
    <message>
        <source>Go to week</source>
        <translation>Aller à la semaine</translation>
    </message>
    <message>
        <source>Remove events</source>
        <translation>Supprimer évènements</translation>
    </message>
    <message>
        <source>Export schedule</source>
        <translation>Exporter l&apos;emploi du temps</translation>
    </message>
    <message>
        <source>Remove event</source>
        <translation>Supprimer évènement</translation>
    </message>
    <message>
        <source>information</source>
        <translation>information</translation>
    </message>
    <message>
        <source>Export was successful</source>
        <translation>Export du calendrier réussi</translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) left out because they end before they start.</source>
        <translation>
            <numerusform>%n évènement laissé de côté parce qu'il finit avant de commencer.</numerusform>
            <numerusform>%n évènements laissés de côté parce qu'ils finissent avant de commencer.</numerusform>
        </translation>
    </message>
    <message>
        <source>Open in calendar</source>
        <translation>Ouvrir dans l'agenda</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>The export to the calendar failed.</source>
        <translation>L'export vers le calendrier a échoué.</translation>
    </message>
    <message>
        <source>The timetable file was damaged: only the events before the damage could be read. The damaged file has been kept as %1.</source>
        <translation>Le fichier de l'emploi du temps était endommagé : seuls les évènements placés avant le dommage ont pu être lus. Le fichier endommagé a été conservé sous %1.</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Rappels</translation>
    </message>
    <message>
        <source>Velmora: reminders on</source>
        <translation>Velmora : rappels actifs</translation>
    </message>
    <message>
        <source>Open Velmora</source>
        <translation>Ouvrir Velmora</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Remove from the desktop calendar</source>
        <translation>Retirer de l'agenda du bureau</translation>
    </message>
    <message>
        <source>The timetable also shows in the desktop&apos;s calendar, as %1.</source>
        <translation>L'emploi du temps apparaît aussi dans l'agenda du bureau, sous le nom %1.</translation>
    </message>
    <message>
        <source>The timetable no longer shows in the desktop&apos;s calendar, and imports no longer write the exported calendar again: &quot;%1&quot; brings both back.</source>
        <translation>L'emploi du temps n'apparaît plus dans l'agenda du bureau, et les importations ne réécrivent plus l'agenda exporté : « %1 » rétablit les deux.</translation>
    </message>
    <message>
        <source>The timetable could not be removed from the desktop&apos;s calendar.</source>
        <translation>L'emploi du temps n'a pas pu être retiré de l'agenda du bureau.</translation>
    </message>
</context>
<context>
    <name>ScheduleInternetLoader</name>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>How many weeks do you wish to download ?</source>
        <translation>Combien de semaines voulez-vous télécharger?</translation>
    </message>
    <message>
        <source>Schedule choice :</source>
        <translation>Choix de classe:</translation>
    </message>
    <message>
        <source>Select your section :</source>
        <translation>Indiquez votre section :</translation>
    </message>
    <message>
        <source>Select your class :</source>
        <translation>indiquez votre Classe :</translation>
    </message>
    <message>
        <source>Compulsory.</source>
        <translation>Cours obligatoire.</translation>
    </message>
    <message>
        <source>Optional.</source>
        <translation>Cours à option.</translation>
    </message>
    <message>
        <source>Professor : %1</source>
        <translation>Professeur : %1</translation>
    </message>
</context>
<context>
    <name>CourseWidget</name>
    <message>
        <source>Agenda</source>
        <translation>Agenda</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Semaine</translation>
    </message>
    <message>
        <source>Press to download schedule.</source>
        <translation>Appuyer pour télécharger l'emploi du temps.</translation>
    </message>
    <message>
        <source>Please wait...
Push to abort.</source>
        <translation>Veuillez patienter...
Appuyer pour arrêter.</translation>
    </message>
    <message>
        <source>Internet schedule download failed.
Press to retry.</source>
        <translation>Echec du téléchargement.
Appuyer pour réessayer.</translation>
    </message>
    <message>
        <source>No next events.</source>
        <translation>Aucune activité</translation>
    </message>
    <message>
        <source>No specified
room.</source>
        <translation>Pas de salle
indiquée.</translation>
    </message>
    <message>
        <source>Tomorrow
%1</source>
        <translation>Demain
%1</translation>
    </message>
    <message>
        <source>Select room</source>
        <translation>Salle</translation>
    </message>
    <message>
        <source>Please select your room</source>
        <translation>Selectionner votre salle</translation>
    </message>
    <message>
        <source>Show the room on the map</source>
        <translation>Afficher la salle sur le plan</translation>
    </message>
    <message>
        <source>Open the week view</source>
        <translation>Ouvrir la vue de la semaine</translation>
    </message>
    <message>
        <source>Next course</source>
        <translation>Prochain cours</translation>
    </message>
    <message>
        <source>%1, today from %2 to %3.</source>
        <translation>%1, aujourd'hui de %2 à %3.</translation>
    </message>
    <message>
        <source>%1, tomorrow from %2 to %3.</source>
        <translation>%1, demain de %2 à %3.</translation>
    </message>
    <message>
        <source>%1, %2, from %3 to %4.</source>
        <translation>%1, %2, de %3 à %4.</translation>
    </message>
    <message>
        <source>Room: %1.</source>
        <translation>Salle : %1.</translation>
    </message>
    <message>
        <source>Rooms: %1.</source>
        <translation>Salles : %1.</translation>
    </message>
    <message>
        <source>Room changed today: none was given before.</source>
        <translation>Salle changée aujourd'hui : aucune n'était indiquée avant.</translation>
    </message>
    <message>
        <source>Room changed today: it was %1.</source>
        <translation>Salle changée aujourd'hui : c'était %1.</translation>
    </message>
</context>
<context>
    <name>ScheduleWidget</name>
    <message>
        <source>Current week.</source>
        <translation>Semaine courante</translation>
    </message>
    <message>
        <source>Next week.</source>
        <translation>Semaine prochaine</translation>
    </message>
    <message numerus="yes">
        <source>In %n weeks</source>
        <translation>
            <numerusform>Dans %n semaine</numerusform>
            <numerusform>Dans %n semaines</numerusform>
        </translation>
    </message>
    <message>
        <source>Week from %1 to %2</source>
        <translation>Semaine du %1 au %2</translation>
    </message>
    <message>
        <source>dd.MM.yyyy</source>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>No events this week.</source>
        <translation>Vide.</translation>
    </message>
    <message>
        <source>Week selection</source>
        <translation>Selectionner une semaine</translation>
    </message>
    <message>
        <source>Please select a week.</source>
        <translation>Indiquez une semaine.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>There are no other weeks.</source>
        <translation>Aucune autre semaine n'est enregisrée.</translation>
    </message>
    <message>
        <source>Earlier days</source>
        <translation>Jours précédents</translation>
    </message>
    <message>
        <source>Later days</source>
        <translation>Jours suivants</translation>
    </message>
</context>
<context>
    <name>ScheduleEventWidget</name>
    <message>
        <source>&lt;b&gt;Time :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Heure :&lt;/b&gt; </translation>
    </message>
    <message>
        <source>&lt;b&gt;Date :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Date :&lt;/b&gt; </translation>
    </message>
    <message>
        <source>&lt;b&gt;Location(s) :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Salle(s) :&lt;/b&gt; </translation>
    </message>
    <message>
        <source>&lt;b&gt;Notes :&lt;/b&gt; </source>
        <translation>&lt;b&gt;Notes :&lt;/b&gt; </translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Do you really want to remove this event ?</source>
        <translation>Voulez-vous vraiment supprimer cet évènement?</translation>
    </message>
</context>
<context>
    <name>EventRemover</name>
    <message>
        <source>Select the courses you don't go to, then validate.</source>
        <translation>Selectionnez les cours à supprimer, puis valider</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
</context>
<context>
    <name>SaveWarning</name>
    <message>
        <source>Timetable not saved</source>
        <translation>Emploi du temps non enregistré</translation>
    </message>
    <message>
        <source>The timetable could not be written to %1: the disk may be full or the folder not writable. The change is kept until Velmora is closed.</source>
        <translation>L'emploi du temps n'a pas pu être écrit dans %1 : le disque est peut-être plein ou le dossier protégé en écriture. La modification est gardée jusqu'à la fermeture de Velmora.</translation>
    </message>
</context>
<context>
    <name>RestoWidget</name>
    <message>
        <source>Favorite dishes</source>
        <translation>Mets favoris</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>veuillez patienter...</translation>
    </message>
    <message>
        <source>%1 is unreachable.</source>
        <translation>%1 est introuvable.</translation>
    </message>
    <message>
        <source>No menu.</source>
        <translation>Pas de menu.</translation>
    </message>
</context>
<context>
    <name>RestoButton</name>
    <message>
        <source>Menus</source>
        <translation>Menus</translation>
    </message>
    <message>
        <source>Click to compare.</source>
        <translation>Appuyer pour comparer.</translation>
    </message>
    <message>
        <source>&lt;font size=12px&gt;Why not&lt;/font&gt; %1 &lt;font size=12px&gt;(%2)&lt;/font&gt; ?</source>
        <translation>&lt;font size=12px&gt;Pourquoi pas&lt;/font&gt; %1 &lt;font size=12px&gt;(%2)&lt;/font&gt; ?</translation>
    </message>
    <message>
        <source>Restaurant suggestion</source>
        <translation>Suggestion de restaurant</translation>
    </message>
    <message>
        <source>Why not %1 (%2)?</source>
        <translation>Pourquoi pas %1 (%2) ?</translation>
    </message>
    <message>
        <source>Press to see the menus.</source>
        <translation>Appuyer pour voir les menus.</translation>
    </message>
</context>
<context>
    <name>FavDishesDialog</name>
    <message>
        <source>Favorite dishes</source>
        <translation>Mets favoris</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>Enlever la sélection</translation>
    </message>
</context>
<context>
    <name>MapWidget</name>
    <message>
        <source>Please wait...</source>
        <translation>Veuillez patienter...</translation>
    </message>
    <message>
        <source>%1/mobile is unreachable.</source>
        <translation>%1/mobile inatteignable.</translation>
    </message>
    <message>
        <source>page loaded</source>
        <translation>téléchargement réussi</translation>
    </message>
    <message>
        <source>request finished</source>
        <translation>requête aboutie</translation>
    </message>
    <message>
        <source>Reply error with %1/mobile</source>
        <translation>Erreur réponsielle avec %1/mobile</translation>
    </message>
</context>
<context>
    <name>CamiproWidget</name>
    <message>
        <source>Camipro</source>
        <translation>Camipro</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>Press to configure.</source>
        <translation>Appuyer pour actualiser</translation>
    </message>
    <message>
        <source>Updating...
Press to abort.</source>
        <translation>Actualisation...
Appuyer pour arrêter.</translation>
    </message>
    <message>
        <source>d MMMM, hh:mm</source>
        <extracomment>When the balance was read (QLocale&apos;s date pattern): &quot;7 March, 08:42&quot; in English.</extracomment>
        <translation>d MMMM, hh:mm</translation>
    </message>
    <message>
        <source>Last updated %1.
Press to update.</source>
        <translation>Dernier chargement %1.
Appuyer pour mettre à jour.</translation>
    </message>
    <message>
        <source>Loading failed !</source>
        <translation>Echec du chargement !</translation>
    </message>
    <message>
        <source>Campus card balance</source>
        <translation>Solde de la carte du campus</translation>
    </message>
</context>
<context>
    <name>GasparDialog</name>
    <message>
        <source>Remember password</source>
        <translation>Mémoriser mot de passe</translation>
    </message>
    <message>
        <source>Remembering password may be unsafe !</source>
        <translation>Attention, l'enregistrement du mot de passe n'est pas sécurisé !</translation>
    </message>
    <message>
        <source>Username :</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password :</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message>
        <source>The password cannot be remembered: no secure store answers. It is kept only until Velmora closes.</source>
        <translation>Le mot de passe ne peut pas être mémorisé : aucun trousseau sécurisé ne répond. Il est gardé seulement jusqu'à la fermeture de Velmora.</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Velmora shows your day on campus: the course going on now and the next one, the next metro departures, your campus card balance and today's menus.</source>
        <translation>Velmora affiche votre journée sur le campus : le cours en cours et le suivant, les prochains départs du métro, le crédit de votre carte du campus et les menus du jour.</translation>
    </message>
    <message>
        <source>Data folder: %1 (VELMORA_DATA_DIR chooses another)</source>
        <translation>Dossier des données : %1 (VELMORA_DATA_DIR en choisit un autre)</translation>
    </message>
    <message>
        <source>Settings file: %1</source>
        <translation>Fichier des réglages : %1</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Affiche cette aide et quitte.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Affiche la version et quitte.</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Argument inattendu : %1</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot; for more information.</source>
        <translation>Essayez « %1 --help » pour en savoir plus.</translation>
    </message>
    <message>
        <source>Start without a window; the reminders go on. The window comes with the tray icon or another start.</source>
        <translation>Démarrer sans fenêtre ; les rappels continuent. La fenêtre revient par l'icône de la zone de notification ou par un nouveau démarrage.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Open Velmora</source>
        <translation>Ouvrir Velmora</translation>
    </message>
</context>
<context>
    <name>LeaveNow</name>
    <message>
        <source>%1 at %2</source>
        <translation>%1 à %2</translation>
    </message>
    <message>
        <source>%1 at %2 in %3</source>
        <translation>%1 à %2 en %3</translation>
    </message>
    <message>
        <source>Starts in %1 min.</source>
        <translation>Commence dans %1 min.</translation>
    </message>
    <message>
        <source>Leave %1 by %2: the metro at %2 (in %3 min) gets you there in time, and so does the next one at %4 (in %5 min).</source>
        <translation>Partez de %1 d&apos;ici %2 : le métro de %2 (dans %3 min) vous amène à temps, le suivant de %4 (dans %5 min) aussi.</translation>
    </message>
    <message>
        <source>Leave %1 by %2: the metro at %2 (in %3 min) gets you there in time.</source>
        <translation>Partez de %1 d&apos;ici %2 : le métro de %2 (dans %3 min) vous amène à temps.</translation>
    </message>
    <message>
        <source>Leave %1 by %2, with the earliest metro (in %3 min): none gets you there in time.</source>
        <translation>Partez de %1 d&apos;ici %2, avec le premier métro (dans %3 min) : aucun ne vous amène à temps.</translation>
    </message>
    <message>
        <source>Leave %1 by %2 at the latest: the departures are unknown.</source>
        <translation>Partez de %1 à %2 au plus tard : les départs sont inconnus.</translation>
    </message>
    <message>
        <source>Departures as of %1.</source>
        <translation>Départs à %1.</translation>
    </message>
</context>
<context>
    <name>DishNotice</name>
    <message>
        <source>%1 serves your favourite dishes today</source>
        <translation>%1 sert vos plats favoris aujourd'hui</translation>
    </message>
</context>
<context>
    <name>RemindersDialog</name>
    <message>
        <source>Reminders</source>
        <translation>Rappels</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Tell me when to leave for the next course</source>
        <translation>Me dire quand partir pour le prochain cours</translation>
    </message>
    <message>
        <source>Remind me before leaving</source>
        <translation>Me le rappeler avant de partir</translation>
    </message>
    <message>
        <source>Metro ride, per stop</source>
        <translation>Trajet en métro, par arrêt</translation>
    </message>
    <message>
        <source>Walk from ZIDE to the room</source>
        <translation>Marche de ZIDE à la salle</translation>
    </message>
    <message>
        <source>Tell me when a favourite dish is on today's menu</source>
        <translation>Me dire quand un plat favori est au menu du jour</translation>
    </message>
    <message>
        <source>Look at the menus at</source>
        <translation>Consulter les menus à</translation>
    </message>
    <message>
        <source>Start at login, in the background</source>
        <translation>Démarrer à l'ouverture de session, en arrière-plan</translation>
    </message>
    <message>
        <source>The start at login could not be set up.</source>
        <translation>Le démarrage à l'ouverture de session n'a pas pu être mis en place.</translation>
    </message>
    <message>
        <source>The start at login could not be removed.</source>
        <translation>Le démarrage à l'ouverture de session n'a pas pu être retiré.</translation>
    </message>
    <message>
        <source>Home station: %1, your most picked</source>
        <translation>Station de départ : %1, la plus choisie</translation>
    </message>
    <message>
        <source>Home station: %1</source>
        <translation>Station de départ : %1</translation>
    </message>
    <message>
        <source>Pick another station</source>
        <translation>Choisir une autre station</translation>
    </message>
    <message>
        <source>Tell me when my timetable changes in the coming two weeks</source>
        <translation>Me dire quand mon emploi du temps change dans les deux semaines à venir</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Velmora is already running: its window was brought up.</source>
        <translation>Velmora est déjà lancé : sa fenêtre a été affichée au premier plan.</translation>
    </message>
    <message>
        <source>another process holds the instance's name on the session bus and does not answer as Velmora; running on its own</source>
        <translation>un autre processus détient le nom de l'instance sur le bus de session et ne répond pas comme Velmora ; ce démarrage fonctionne seul</translation>
    </message>
</context>
<context>
    <name>TimetableNotice</name>
    <message>
        <source>dddd d MMMM</source>
        <extracomment>How a day further than a week away reads in a change of the timetable (QLocale&apos;s date pattern): &quot;Tuesday 19 March&quot; in English.</extracomment>
        <translation>dddd d MMMM</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>A day and a time of day, as a change of the timetable names them: &quot;Tuesday 10:15&quot;.</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>no room given any more (was %1)</source>
        <translation>plus de salle indiquée (avant : %1)</translation>
    </message>
    <message>
        <source>now in %1</source>
        <translation>désormais en %1</translation>
    </message>
    <message>
        <source>now in %1 (was %2)</source>
        <translation>désormais en %1 (avant : %2)</translation>
    </message>
    <message>
        <source>moved to %1</source>
        <comment>another day and time</comment>
        <translation>déplacé au %1</translation>
    </message>
    <message>
        <source>moved to %1</source>
        <comment>another time of the same day</comment>
        <translation>déplacé à %1</translation>
    </message>
    <message>
        <source>now ends at %1</source>
        <translation>finit désormais à %1</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A move, then a change of room: &quot;moved to 14:15, now in CO 2 (was CO 1)&quot;.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouveau</translation>
    </message>
    <message>
        <source>new, in %1</source>
        <translation>nouveau, en %1</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <extracomment>One change of the timetable: the event&apos;s name, its day and time, what changed.</extracomment>
        <translation>%1, %2 : %3</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>et %n autre</numerusform>
            <numerusform>et %n autres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n changes in your timetable</source>
        <translation>
            <numerusform>%n changement dans votre emploi du temps</numerusform>
            <numerusform>%n changements dans votre emploi du temps</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TimetableUpdater</name>
    <message>
        <source>The timetable for %1 is no longer listed: import it again</source>
        <translation>L'emploi du temps de %1 n'est plus publié : importez-le à nouveau</translation>
    </message>
    <message>
        <source>Velmora keeps the timetable it has until you import it again.</source>
        <translation>Velmora garde l'emploi du temps actuel jusqu'à ce que vous l'importiez à nouveau.</translation>
    </message>
</context>
</TS>
