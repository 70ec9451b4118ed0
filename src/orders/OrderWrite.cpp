/*
 * Runs an order write under ErrorDisplay, turning an OrderRefused into a warning titled by the
 * top-level window.
 */
#include "orders/OrderWrite.h"

#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "orders/OrderStore.h"

#include <QWidget>
#include <optional>

namespace orders {

bool runOrderWrite(QWidget* window, const std::function<void()>& write) {
    std::optional<QString> refusal;
    const bool written = kit::ErrorDisplay::run(
        [&] {
            try {
                write();
            } catch (const OrderRefused& refused) {
                refusal = refused.message();
            }
        },
        window);
    // Returns true only when the write neither failed nor was refused.
    if (!refusal)
        return written;
    kit::dialogs().message(window, kit::DialogService::Icon::Warning, window->window()->windowTitle(),
                           *refusal);
    return false;
}

} // namespace orders
