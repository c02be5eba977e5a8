#pragma once
// Numbers of the window messages that the system's parts post to the host's
// main form and to each other (kept as Qt event types, all in Qt's user range).
// One table, so a number is never defined twice.

enum EWindowMessage : int {
    kMsgWatchdogAlive = 1112,         // to the watchdog: lParam 0 alive, -1 the host ends
    kMsgTeachCursor = 1124,           // to the pointer overlay: a cursor name atom and its index
    kMsgContentClosed = 1126,         // a content closed (ignored by the main form)
    kMsgDockerMode = 1127,            // wParam: the id of a window docker whose capture mode switches
    kMsgShutdown = 2024,              // end the host; wParam = lParam = -10000 also reboots
    kMsgWallCommand = 2124,           // payload RWallCommand: a copy of a command-port message and its sender
    kMsgWorkAreaChanged = 3026,       // reset viewers and work area
    kMsgFreeObject = 3029,            // wParam: the object to free on the main thread; lParam 0 tile, 1 case item
    kMsgRetireSharer = 3030,          // wParam: a shared-desktop object to free 10 s later
    kMsgFolderChanged = 3031,         // to a folder tree: some folder it shows may have changed
    kMsgRestartControlServer = 4024,  // the control server stopped answering
    kMsgViewerDblClick = 44025,       // wParam: the viewer, double-clicked as by the operator
    kMsgSetViewerState = 44027,       // wParam: the viewer; lParam: its new viewer state
    kMsgCycleItem = 44029,            // payload RCycleItemPlay: the next item of a cycling viewer
    kMsgIgnored44030 = 44030,
    kMsgShowCase = 44031,             // payload RCaseShowRequest: lay a case onto the wall
    kMsgCaseShown = 44032,            // lParam: index of the case the cycler shows
    kMsgViewerToStoredPoint = 44041,  // wParam: the viewer, moved back to its stored point
    kMsgDeviceStates = 44044,         // to the panel: the cameras changed; lParam 1 when the list itself did
    kMsgSharedDesktopEnded = 44047,   // wParam: the viewer whose shared desktop stops
    kMsgClientEdit = 44053,           // payload u64 viewer id; lParam 1 start, -1 stop a console's editing
    // To the operator panel (1124 to the panel fills its input list, the same
    // number as kMsgTeachCursor, which goes to another window).
    kMsgFillInputList = 1124,         // the desktop-sharer manager fills the input list
    kMsgCopyProgress = 1125,          // payload RCopyStep: one step of the depot copy thread
    kMsgCycleTeamClicked = 44034,     // payload u64 team id of a clicked viewer
    kMsgStopTeamViewers = 44035,      // payload u64 team id whose viewers stop
    kMsgShowSplitLines = 44037,       // wParam non-zero shows the split lines
    kMsgCaseChecked = 44038,          // a case's checked flag changed
    kMsgCurrentViewerChanged = 44040, // the active viewer moved or changed
    kMsgListItemsWaiting = 44043,     // wParam: list kind (0 video, 1 image, 6 windows)
    kMsgTitlesInUse = 44048,          // titles were created or closed
    kMsgTitleFromConsole = 44049,     // payload RTitleInfo with lParam 0; wParam title id with lParam 1
    kMsgClockWeather = 44050,         // clock and weather state; payload u16string city with 1051
    kMsgViewerVolume = 44052,         // wParam: the viewer whose volume changed
    kMsgLanguageChanged = 44054,      // a console switched the language
    kMsgEnginePostItem = 45101,       // payload RPostItem: a player engine's item for a registered (window, id)
    // The media player's link threads to its form; the player's own ids -100,
    // 100 and 102 moved by 40000 into the user range, WParam and LParam as they were.
    kMsgClipQuit = 39900,             // end the player
    kMsgClipController = 40100,       // lParam 0/2 hide, 1 show, 3 volume := wParam, 100 re-lay the strip
    kMsgClipPlay = 40102,             // lParam 0 sound on at wParam, -1 sound off, 1 play, 2 pause, 3 speed bits, 4 seek
    // To the multi-host console's main form. The current host changed: both
    // numbers go out together, both parameters 0.
    kMsgConsoleCurrentHost = 2126,
    kMsgConsoleCurrentHostShown = 2127,
    // A login result of a host: payload the host record, lParam the result
    // (1 logged in, 0 and -1 refused, -2 protocol, -3 no connection, -4 out).
    kMsgConsoleLogin = 2074,
    // A message of the current host for the main form: payload its copy and
    // the record (the number the host's forms use for wall commands).
    kMsgConsoleHostMessage = 2124,
    // A host's case cycling changed: payload the host record.
    kMsgConsoleCaseCycling = 44051,
    // The wall mirror's split lines are drawn again for lParam -100.
    kMsgConsoleSplitLines = 2125,
    // A scroll title of the current host changed, for the title form: payload
    // the title and lParam 4 (new), or wParam the title id and lParam 1 name,
    // 2 shown, 3 both; lParam 0 with both parameters 0 when none is left.
    kMsgConsoleTitleChanged = 44049,
    // A new main picture waits for the main form: payload the host record.
    kMsgConsoleMainPicture = 44046,
    // To the console's split form: the current host pushed its colours
    // (payload the host record); the colour box follows without sending.
    kMsgConsoleViewerColour = 1124,
};

// wParam of kMsgListItemsWaiting: the search thread of the desktop-window list has a round.
constexpr int kListItemsWindows = 6;
// ... and those of the depot's video and picture lists.
constexpr int kListItemsVideos = 0;
constexpr int kListItemsImages = 1;


// lParam of kMsgClockWeather: the boxes of wParam's program (0 the clock, 1 the
// weather panel) show what its proxy stored.
constexpr long long kClockWeatherShown = 100;
