#include "app/base/failure_text.h"

namespace rirazovar {

QString failureText(const std::exception_ptr& failure, const QString& otherwise)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return otherwise;
    }
}

}  // namespace rirazovar
