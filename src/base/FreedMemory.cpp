// Giving freed memory back to the system.
#include "base/FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fw {

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

} // namespace fw
