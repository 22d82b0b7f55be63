// Opening a fast file through the session for any window, with the boxes that say why a file
// was not listed; the main window, observing the session, shows the listing itself.
#include "ui/fastfile/openfastfile.hpp"

#include "ui/app/appcontext.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/text.hpp"

namespace yp {

RelistHooks openingHooks(AppContext& ctx, QWidget* parent) {
    RelistHooks hooks;
    hooks.tellRefusal = [&ctx, parent](const FastFileRefused& e) {
        ctx.dialogs().message(parent, QString::fromLatin1(e.what()));
    };
    hooks.failed = [&ctx, parent](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const FastFileRefused&) {
            // Already shown, before the log line and the reset.
        } catch (const Refused& e) {
            ctx.dialogs().error(parent, QString::fromLatin1(e.what()));
        } catch (const IoError& e) {
            // The sounds read so far stay listed, and the window still says it is loading.
            ctx.dialogs().ioError(parent, e);
        } catch (const Error& e) {
            ctx.dialogs().error(parent, fromPath(e.what()));
        }
    };
    return hooks;
}

bool openFastFileInSession(AppContext& ctx, QWidget* parent, const QString& path) {
    const RelistHooks hooks = openingHooks(ctx, parent);
    try {
        ctx.session().open(toPath(path), hooks.tellRefusal);
        return true;
    } catch (const Error&) {
        hooks.failed(std::current_exception());
    }
    return false;
}

} // namespace yp
