/*
 * Drains the native message feed once per fixed step and offers each message to the handlers in
 * chain order until one takes it. Both feed entry points must be installed and isStart set,
 * otherwise a step reads nothing.
 */
#include "net/NetWorkDll.h"

#include <cstdio>

#include "core/Logger.h"
#include "core/TextEncoding.h"

void MsgProcesser::RegisterHandle(MsgHandler* handler, int32_t order) {
    // An order equal to the chain length also appends. Inserting at a taken position moves the
    // earlier handler one place back.
    if (order < 0 || static_cast<size_t>(order) >= _handlers.size())
        _handlers.push_back(handler);
    else
        _handlers.insert(_handlers.begin() + order, handler);
}

bool MsgProcesser::ProcessMsg(uint32_t len, const Bytes& buffer) {
    // A held-back message is reported as taken and dropped, not queued for later.
    if (forbid) return true;
    for (MsgHandler* h : _handlers)
        if (h != nullptr && h->ProcessMsg(len, buffer)) return true;
    return false;
}

void NetWorkDll::onFixedStep() {
    if (!isStart) return;
    ++updateNum;
    if (NativeFeed::HaveRecvMsg == nullptr || NativeFeed::RecvMsg == nullptr) return;
    try {
        // Each message is bounded by what the library says it holds; a library that keeps
        // reporting messages is read until it reports none.
        for (uint32_t len; (len = NativeFeed::HaveRecvMsg()) > 0;) {
            ++msgNum;
            Bytes msg(len);
            NativeFeed::RecvMsg(len, msg.data());
            MsgProcesser::Instance()->ProcessMsg(len, msg);
        }
    } catch (const std::exception& e) {
        Logger::LogError(e.what());
    }
}

std::string NetWorkDll::StringToUnicode(const std::string& text) {
    std::u16string units = TextEncoding::Utf8ToUtf16(text);
    std::string out;
    char buf[8];
    for (char16_t u : units) {
        std::snprintf(buf, sizeof buf, "\\u%02X%02X", static_cast<unsigned>(u >> 8), static_cast<unsigned>(u & 0xFF));
        out += buf;
    }
    return out;
}
