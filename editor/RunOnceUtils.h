#pragma once

class QWidget;

// The first-run work, done once per settings file: the "RunOnce" setting is written before the
// work, so that it never runs again whatever happens next. Warns when the system's language is not
// Swedish, and copies the sample case and the address book from the program folder into the case
// folder, each only when missing there.
void FirstRunSetup(QWidget* Owner);

// The warning shown when the system's language is not Swedish.
extern const char* const NotSwedishWarning;
