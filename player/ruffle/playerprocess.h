#pragma once

namespace player {

// Everything the web engine needs before the application object exists.
void prepareProcess();

} // namespace player
