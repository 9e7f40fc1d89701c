#pragma once
// The C library keeps memory freed by the program (pictures, a library's buffers, its threads'
// arenas) for later allocations; an idle program gives it back to the system.

namespace fw {

void giveBackFreedMemory();

} // namespace fw
