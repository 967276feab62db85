#pragma once
// DNS questions over UDP and the host-address lookup of the mail routes. Blocking; runs
// on the thread that mails; not for a signal handler.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crash/mail/DnsMessage.h"

// Port of every DNS server asked.
inline constexpr uint16_t kDnsPort = 53;
// Longest wait for each awaited reply.
inline constexpr int kDnsReplyWaitMs = 5000;

// An IPv4 address (network byte order): a dotted address taken literally, anything else
// looked up through the platform's resolver, its first IPv4 address. Nothing when neither
// gives one.
std::optional<uint32_t> ResolveHostAddress(const std::string& text);

// Sends the question about name to every server of the list (port 53) and takes the
// first reply to it that carries names. Datagrams that are not the reply to this query
// (another identifier, no response bit, another question, a sender not asked) are
// ignored. Both lists are empty when no usable reply came within 5 seconds of each wait.
DnsNames QueryDns(std::string_view name, const std::vector<std::string>& servers,
                  DnsQuestionType type);
