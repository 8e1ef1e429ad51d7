/*
 * Shared base for typed call wrappers around a Control. begin clears the last error and fails when
 * there is no control, invoke sends one DISPID call through Invoke, and fail logs a failed call
 * and records it. Callers must get true from begin before calling invoke, which dereferences the
 * control without checking; lastError_ then holds the result of the latest call.
 */
#include "orbelo/component/ControlCalls.h"

namespace orbelo::component {

CallsBase::CallsBase(Control* control, const CallFailure& failure)
    : control_(control), failure_(failure) {}

bool CallsBase::begin() const {
    lastError_.reset();
    if (control_)
        return true;
    // Nothing to call: not logged, a program may hold the calls before their control.
    lastError_ = makeError(kErrInvalidCall, QStringLiteral("no control"));
    return false;
}

QVariant CallsBase::invoke(int dispid, int kind, const QVariantList& args) const {
    InvokeResult r = Invoke(*control_, dispid, kind, args);
    if (!r.ok()) {
        fail(dispid, *r.error);
        // On failure the caller gets an invalid QVariant and must check lastError_ to tell it
        // apart from an empty result.
        return {};
    }
    return std::move(r.value);
}

void CallsBase::fail(int dispid, const DispatchError& error) const {
    qCWarning(failure_.category) << failure_.control << "member" << dispid
                                 << "failed:" << error.code << error.description;
    lastError_ = error;
}

} // namespace orbelo::component
