#pragma once

#include <QtGlobal>

namespace player {

// The most writable memory a renderer of the web engine may hold. The page with the engine and a
// real movie takes 0.5 to 1 GB (measured on the corpus: 0.49 GB for the smallest, 0.97 GB for a
// 3.8 MB video); a movie that asks for more than twice that makes the renderer fail instead, which
// the player reports, rather than take the machine's memory.
inline constexpr quint64 rendererMemoryCeiling = quint64(2) << 30;

// Puts the ceiling on the renderer process; false when the system refuses.
bool limitRendererMemory(qint64 pid);

// Collects the exit of this process's web-engine helpers that have died (killed, crashed), which
// the web engine itself never waits for; other children are left alone.
void reapDeadEngineHelpers();

} // namespace player
