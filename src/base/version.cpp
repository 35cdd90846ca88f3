#include "version.h"

namespace tarvel {

// TARVEL_VERSION is set by the build. The returned string literal lasts for the whole program.
const char *version()
{
    return TARVEL_VERSION;
}

} // namespace tarvel
