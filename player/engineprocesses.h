#pragma once

#include <QtGlobal>

namespace player {

// The most writable memory a renderer of the web engine may hold. The page with the engine and a
// movie of the course takes about half a gigabyte; a movie that asks for gigabytes makes the
// renderer fail instead, which the player reports, rather than take the machine's memory.
inline constexpr quint64 rendererMemoryCeiling = quint64(1) << 30;

// Puts the ceiling on the renderer process; false when the system refuses.
bool limitRendererMemory(qint64 pid);

// Collects the exit of this process's web-engine helpers that have died (killed, crashed), which
// the web engine itself never waits for; other children are left alone.
void reapDeadEngineHelpers();

} // namespace player
