#include "crash/flow/CaughtException.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

namespace {

// The root of the standard exceptions: like the system's own root class, it carries a
// message (what()), which the crash report shows.
const ExceptionClass StandardExceptionRecord{"std::exception", nullptr};

// An exception that is none of ours, under its C++ type name; a standard exception
// descends from "std::exception".
class ENativeException : public Exception {
public:
  ENativeException(std::string typeName, std::string message, const ExceptionClass* parent)
      : Exception(std::move(message)), typeName_(std::move(typeName)),
        record_{typeName_.c_str(), parent} {}
  const ExceptionClass& Class() const noexcept override { return record_; }

private:
  std::string typeName_;
  ExceptionClass record_;
};

std::string TypeName(const std::type_info* type) {
  if (type == nullptr) return "unknown exception";
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type->name();
  std::free(demangled);
  return name;
}

// The thrown object itself: libstdc++'s exception_ptr holds nothing but its address.
const void* ThrownObject(const std::exception_ptr& error) {
  static_assert(sizeof(std::exception_ptr) == sizeof(void*));
  const void* object = nullptr;
  std::memcpy(&object, &error, sizeof object);
  return object;
}

}  // namespace

CaughtException CaughtException::Current() { return CaughtException(std::current_exception()); }

CaughtException::CaughtException(std::exception_ptr error) : error_(std::move(error)) {
  if (!error_) return;
  raised_ = FindRaisedStack(ThrownObject(error_));
  try {
    std::rethrow_exception(error_);
  } catch (const Exception& e) {
    object_ = &e;  // lives as long as error_
  } catch (const std::bad_alloc& e) {
    converted_ = std::make_unique<EOutOfMemory>(e.what());
  } catch (const std::exception& e) {
    converted_ = std::make_unique<ENativeException>(TypeName(&typeid(e)), e.what(), &StandardExceptionRecord);
  } catch (...) {
    converted_ = std::make_unique<ENativeException>(TypeName(abi::__cxa_current_exception_type()), "", nullptr);
  }
  if (converted_) object_ = converted_.get();
}
