# The core's one source list: the library, the fuzz targets and anything else that compiles the
# core takes it from here.
set(ZAV_CORE_SOURCES
    editor/DateChecking.cpp
    editor/EditorFile.cpp
    editor/EditorSize.cpp
    exchange/DataFileLists.cpp
    exchange/DueList.cpp
    exchange/ImportMerge.cpp
    exchange/ImportedRows.cpp
    exchange/VCardReader.cpp
    errors/ErrorLog.cpp
    errors/ExceptionHandlers.cpp
    errors/ExceptionReport.cpp
    errors/ExceptionTracking.cpp
    errors/Exceptions.cpp
    errors/SystemInfo.cpp
    platform/AutoStart.cpp
    platform/Clock.cpp
    platform/FileSystem.cpp
    platform/HelpFile.cpp
    platform/ProcessEnvironment.cpp
    platform/ProgramFile.cpp
    platform/StateFile.cpp
    platform/UserFolders.cpp
    reminder/DueCheck.cpp
    reminder/LastCheck.cpp
    store/CommitLock.cpp
    store/DataFile.cpp
    store/DateText.cpp
    store/IniDocument.cpp
    store/IniFile.cpp
    store/IniScan.cpp
    store/TextCodec.cpp
    text/AsciiCase.cpp
    text/Blanks.cpp
    text/Utf8.cpp
    text/Windows1252.cpp
    text/Words.cpp)
list(TRANSFORM ZAV_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# iCalendar through libical, which brings ICU along: a library of its own, loaded only where a
# calendar file is read or written, so that the check at login never pays for it.
set(ZAV_CALENDAR_SOURCES
    exchange/Calendar.cpp
    exchange/ExchangeFiles.cpp)
list(TRANSFORM ZAV_CALENDAR_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
