#pragma once

namespace quorvane {

/// Has blocks of a megabyte and more, such as pictures and their planes, mapped on their own and given
/// back to the system as soon as they are freed. The allocator would otherwise raise that bound as it
/// sees them freed, and keep later ones in pools where a run of sessions leaves them scattered. Call it
/// first in main, before any thread starts.
void mapLargeBlocksApart();

/// Gives the pages of freed blocks back to the system. The allocator otherwise keeps them in pools of
/// the threads that freed them, and each session's capture, encoder and decoder threads are new ones:
/// a long run of sessions would hold the buffers of many. Any thread; it takes a few milliseconds.
void returnFreedMemory();

}  // namespace quorvane
