#pragma once
// The two routes that hand the report to the user's own mail program: the desktop's mail
// client with attachments (xdg-email), and the registered mailto handler with the
// report in the address. Blocking only until the program was handed the mail; not for a
// signal handler.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a mail route ended: the values MailReport returns.
enum class MailResult { NotDelivered = 0, Delivered = 1, Cancelled = 2 };

// The xdg-email command for the mail: --subject, --body, --attach for each file of the
// "|" list, then the recipients' addresses.
std::vector<std::string> MailClientCommand(std::string_view recipients, std::string_view subject,
                                           std::string_view body, std::string_view attachments);

// Hands the mail to the desktop's mail client through xdg-email, which opens its compose
// window: Delivered when xdg-email reports success, NotDelivered when it is missing,
// finds no mail client or fails. A desktop mail client cannot send without showing its
// window, so a silent call skips this route (NotDelivered) and starts nothing. No exit
// status of xdg-email tells of a cancelled window, so Cancelled is never returned here.
MailResult SendMailClientMail(std::string_view recipients, std::string_view subject,
                              std::string_view body, bool silent, std::string_view attachments);

// "mailto:" + recipients + "?subject=" + subject + "&body=" + body, subject and body with
// line feed, carriage return, blank, double quote, "#", "%", "+", "<", ">" and "?"
// escaped as "%XX" ("&" stays). The address is cut to at most 32766 characters, never
// through an escape.
std::string MailtoAddress(std::string_view recipients, std::string_view subject, std::string_view body);

// The command of a desktop entry's Exec value for a URL: quoting and escapes by the
// Desktop Entry rules, %u and %U as the URL (appended when the value has neither), %%
// as "%", other field codes dropped. Nothing for an empty or badly quoted value.
std::optional<std::vector<std::string>> DesktopExecCommand(std::string_view exec, const std::string& url);

// Starts the desktop's default handler of x-scheme-handler/mailto with the mailto
// address, without waiting for it. False when there is no handler or it cannot start.
bool SendMailtoMail(std::string_view recipients, std::string_view subject, std::string_view body);
