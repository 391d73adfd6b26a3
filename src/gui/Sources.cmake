# The GUI library's one source list, shared with the fuzz targets of the grid.
set(ZAV_GUI_SOURCES
    GuiWindows.cpp
    editor/DatePicker.cpp
    editor/EditorExchange.cpp
    editor/EditorWindow.cpp
    editor/EditorWindowLayout.cpp
    editor/WarningDaysEdit.cpp
    errors/ExceptionDialog.cpp
    errors/ExceptionDialogAccessible.cpp
    errors/GuardedApplication.cpp
    errors/GuardedCall.cpp
    grid/GridAccessible.cpp
    grid/GridAxis.cpp
    grid/GridCells.cpp
    grid/GridTextFile.cpp
    grid/InplaceEdit.cpp
    grid/ListGrid.cpp
    grid/ListGridInplaceEdit.cpp
    grid/PickListBox.cpp
    grid/StringGrid.cpp
    grid/StringGridEditor.cpp
    grid/StringGridGeometry.cpp
    grid/StringGridInput.cpp
    grid/StringGridPaint.cpp
    platform/DesktopIdentity.cpp
    platform/DisplayPlatform.cpp
    platform/SystemBeep.cpp
    platform/WindowSystem.cpp
    reminder/MissedAppointmentsWindow.cpp
    reminder/ReminderWindow.cpp
    reminder/ReminderWindowAccessible.cpp
    widgets/AlertAccessible.cpp
    widgets/DesignFont.cpp
    widgets/FocusFrame.cpp
    widgets/LongWords.cpp
    widgets/MessageBox.cpp
    widgets/MessageDialog.cpp)
list(TRANSFORM ZAV_GUI_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# What the GUI's platform layer links besides Qt: the X connection test and the event sounds.
set(ZAV_GUI_PKG_MODULES xcb libcanberra)
