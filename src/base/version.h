#pragma once
// The program's version, from the project's version in the build files.

namespace tarvel {

// "1.11": the about box, the main window's title, tarvel-transfer --version.
const char *version();

} // namespace tarvel
