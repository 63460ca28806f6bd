/*
 * By default a failed engine call becomes a plain EEngineError; subclasses override this to throw
 * their own class.
 */
#include "telnet/EngineComponent.h"

namespace tn {

std::unique_ptr<EEngineError> TEngineComponent::MakeError(int code, const std::string& text) const {
  return std::make_unique<EEngineError>(code, text);
}

}  // namespace tn
