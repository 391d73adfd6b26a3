// The sections and keys of the data file, and what a missing key stands for. The editor and the
// check read the same file: they take these names from here, never spelt out again.
#pragma once

// The recurring appointments: "dd.mm." or a date with the year they began.
inline constexpr const char* SectionRegular = "Regular";
// The one-time appointments, removed by the check once passed.
inline constexpr const char* SectionOnce = "Once";
// The two settings.
inline constexpr const char* SectionInformation = "Information";

// The warning days: how many days ahead an appointment is announced.
inline constexpr const char* KeyBeforeDate = "BeforeDate";
// Whether the login check is wanted ("1") or not ("0").
inline constexpr const char* KeyAutoCheck = "AutoCheck";

// A file without warning days: the editor proposes 4, which its first save writes; the check of
// such a file warns one day ahead.
inline constexpr int BeforeDateInEditorByDefault = 4;
inline constexpr int BeforeDateInCheckByDefault = 1;
inline constexpr bool AutoCheckByDefault = false;
