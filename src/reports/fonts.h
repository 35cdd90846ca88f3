#pragma once
// The report fonts travel inside the program: the DejaVu Sans faces the demo
// designs and the designer's new texts use are a resource of the report
// engine, registered with Qt before the first text is measured, so a layout
// breaks its lines and pages the same on every machine, whether or not the
// system has DejaVu installed (Windows has not).

#include <QString>

namespace tarvel::reports {

// The family new texts get and missing families fall back to.
QString defaultFontFamily();

// Registers the bundled faces once per process (needs a QGuiApplication;
// without one it does nothing and tries again at the next call). Returns
// false when a bundled face could not be registered.
bool registerReportFonts();

// The family a text of a design is drawn with: its own when the system or the
// program has it, else defaultFontFamily().
QString fontFamilyInUse(const QString &family);

} // namespace tarvel::reports
