#pragma once

#include <functional>

namespace report {

// Told now and then how far a long piece of work is (`done` out of `total` steps: data rows
// while preparing, pages while exporting). Returning false stops the work cleanly: a cancelled
// preparation keeps no pages, a cancelled export writes no file and leaves an existing one as
// it was.
using Progress = std::function<bool(int done, int total)>;

} // namespace report
