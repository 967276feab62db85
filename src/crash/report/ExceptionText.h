#pragma once
// What the report says about an exception object: its class and its message. The
// report sees an exception only through these facts, so it can describe a language
// exception, a fault mapped to an exception, or nothing at all alike.
#include <string>
#include <vector>

class Exception;

struct TExceptionFacts {
  bool present = false;              // false: no exception object (a freeze, a trace)
  std::vector<std::string> lineage;  // the class name first, then its ancestors
  std::string message;               // the message of the reporter's own classes
};

// The facts of one of the system's exception objects (class records and message).
TExceptionFacts FactsOfException(const Exception& exception);
// The facts of any other object: its class name alone.
TExceptionFacts FactsOfOtherObject(std::string className);

// The class name, "Unknown" when there is no object or no name.
std::string ExceptionClassText(const TExceptionFacts& exception);

// The message of an object of class "FbxException", "Exception" or "std::exception" (the
// standard exceptions' root carries a message too) or a descendant, the class name of
// any other object; characters below 32 removed; "Unknown" when empty.
std::string ExceptionMessageText(const TExceptionFacts& exception);

// The value of the header's "exception message" line: a trailing run of "." and "!"
// shrunk to its first character, then "." appended ("Oops!!!" gives "Oops!.").
std::string ReportedMessage(const std::string& messageText);
