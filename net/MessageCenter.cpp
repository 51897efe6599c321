#include "net/MessageCenter.h"

#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/NetScriptCalls.h"
#include "net/ReadSteamBuff.h"
#include "net/enumProtocalCommand.h"

namespace {
// Closes the read buffer of one dispatch on every way out, unless a handler already closed it and
// the pool has handed the record to another use since.
class DispatchBuffer {
public:
    explicit DispatchBuffer(ReadSteamBuff* b) : b_(b), ref_(b) {}
    ~DispatchBuffer() {
        if (ReadSteamBuff* b = ref_.get()) b->Close();
    }
    DispatchBuffer(const DispatchBuffer&) = delete;
    DispatchBuffer& operator=(const DispatchBuffer&) = delete;
    ReadSteamBuff* get() const { return b_; }
    // The buffer id as it stands now: 0 once a handler closed the buffer.
    uint32_t Id() const {
        ReadSteamBuff* b = ref_.get();
        return b ? b->globalID : 0;
    }

private:
    ReadSteamBuff* b_;
    // This use of the buffer: null once a handler closed it, also when a battle exit then freed it.
    PooledRef<ReadSteamBuff> ref_;
};

uint32_t HeaderId(const sEvent_NetMessageData& m) {
    if (!m._headData) return 0;
    const auto& h = *m._headData;
    return uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24;
}
}  // namespace

namespace {
// The list to change in place: the held one while no dispatch shares it, else a private copy that
// replaces it (the dispatch goes on with the list it took).
MessageCenter::NetMessageProcesser::HandlerList& Writable(
    std::shared_ptr<MessageCenter::NetMessageProcesser::HandlerList>& held) {
    using List = MessageCenter::NetMessageProcesser::HandlerList;
    if (!held) {
        held = std::make_shared<List>();
    } else if (held.use_count() > 1) {
        held = std::make_shared<List>(*held);
    }
    return *held;
}
}  // namespace

void MessageCenter::NetMessageProcesser::Add(int type, const Callback_NetMessage_Handle& handler) {
    Writable(_netMessage_EventList[type]).push_back(handler);
}

void MessageCenter::NetMessageProcesser::Remove(int type, const Callback_NetMessage_Handle& handler) {
    auto it = _netMessage_EventList.find(type);
    if (it == _netMessage_EventList.end()) return;
    const HandlerList& current = *it->second;
    for (size_t i = current.size(); i-- > 0;) {
        if (current[i] == handler) {
            HandlerList& list = Writable(it->second);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (list.empty()) _netMessage_EventList.erase(it);
            return;
        }
    }
}

void MessageCenter::RegNetMessageProcesser(int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (GetProcesser(index) != nullptr) return;
    _netMessageProcessers.emplace_back(index, std::make_unique<NetMessageProcesser>());
}

MessageCenter::NetMessageProcesser* MessageCenter::GetProcesser(int index) {
    for (auto& [i, p] : _netMessageProcessers) {
        if (i == index) return p.get();
    }
    return nullptr;
}

void MessageCenter::addObsever(int type, const Callback_NetMessage_Handle& handler, int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (NetMessageProcesser* p = GetProcesser(index)) p->Add(type, handler);
}

void MessageCenter::removeObserver(int type, const Callback_NetMessage_Handle& handler, int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (NetMessageProcesser* p = GetProcesser(index)) p->Remove(type, handler);
}

std::vector<Callback_NetMessage_Handle> MessageCenter::GetNetMessageHandlers(int index, int type) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    NetMessageProcesser* p = GetProcesser(index);
    if (p == nullptr) return {};
    auto it = p->_netMessage_EventList.find(type);
    if (it == p->_netMessage_EventList.end()) return {};
    return *it->second;
}

void MessageCenter::PostMessage(sEvent_NetMessageData event, int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    MessageCenter* hub = ExistingInstance();  // receive threads: made by the sockets' Init
    if (NetMessageProcesser* p = hub ? hub->GetProcesser(index) : nullptr)
        p->_netMessageDataQueue.push_back(std::move(event));
}

size_t MessageCenter::QueuedCount(int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    NetMessageProcesser* p = GetProcesser(index);
    return p ? p->_netMessageDataQueue.size() : 0;
}

void MessageCenter::addListener(eGameLogicEventType type, const Callback_GameLogic_Handle& handler) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    _gameLogic_EventList[type].push_back(handler);
}

void MessageCenter::removeListener(eGameLogicEventType type, const Callback_GameLogic_Handle& handler) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    auto it = _gameLogic_EventList.find(type);
    if (it == _gameLogic_EventList.end()) return;
    auto& list = it->second;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == handler) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (list.empty()) _gameLogic_EventList.erase(it);
}

void MessageCenter::SendGameLogicEvent(eGameLogicEventType type, std::any data) {
    // Not the hub lock: the I/O thread hands its notices over while the main thread's pass runs.
    _gameLogicDataQueue.push(sEvent_GameLogicData{type, std::move(data)});
}

void MessageCenter::PostEvent(eGameLogicEventType type, const std::any& data) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    auto it = _gameLogic_EventList.find(type);
    if (it == _gameLogic_EventList.end()) return;
    auto listeners = it->second;  // a listener may change the list it is called from
    for (auto& l : listeners) l(data);
}

void MessageCenter::DeliverEvent(const sEvent_GameLogicData& ev) {
    auto it = _gameLogic_EventList.find(ev._eventType);
    if (it == _gameLogic_EventList.end()) return;
    auto listeners = it->second;  // a listener may change the list it is called from
    for (auto& l : listeners) l(ev._eventData);
}

void MessageCenter::OnUpdate(float /*deltaTime*/) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    // Batch by batch, so that events a listener queues are delivered in this pass too. A listener
    // that raises ends the pass: its event is lost, the rest of the batch goes back in front. The
    // batch borrows the kept storage (a pass started from inside a listener gets its own).
    struct Batch {
        std::vector<sEvent_GameLogicData>& kept;
        std::vector<sEvent_GameLogicData> items;
        explicit Batch(std::vector<sEvent_GameLogicData>& k) : kept(k) { items.swap(kept); }
        ~Batch() {
            items.clear();
            kept.swap(items);
        }
    } batch(_eventBatch);
    auto& items = batch.items;
    for (_gameLogicDataQueue.takeAll(items); !items.empty(); _gameLogicDataQueue.takeAll(items)) {
        for (size_t i = 0; i < items.size(); ++i) {
            try {
                DeliverEvent(items[i]);
            } catch (...) {
                _gameLogicDataQueue.putBack(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end());
                throw;
            }
        }
    }
    const bool onePerPass = _maxprocesstimes == 0 || _maxprocesstimes == 1;
    // By index: a handler may register a new processor while the pass runs.
    for (size_t i = 0; i < _netMessageProcessers.size(); ++i) {
        const int index = _netMessageProcessers[i].first;
        NetMessageProcesser& processer = *_netMessageProcessers[i].second;
        while (!processer._netMessageDataQueue.empty()) {
            sEvent_NetMessageData message = std::move(processer._netMessageDataQueue.front());
            processer._netMessageDataQueue.pop_front();
            if (message._eventType == MSG_S2C_RECONNECT_READY) break;
            DispatchOne(index, processer, message);
            if (onePerPass) break;
        }
    }
}

void MessageCenter::DispatchOne(int index, NetMessageProcesser& processer, sEvent_NetMessageData& message) {
    GameSocketManager* sockets = GameSocketManager::HasInstance() ? GameSocketManager::Instance() : nullptr;
    if (sockets && sockets->CheckScoketIsClose(index)) return;
    const int type = message._eventType;
    const uint32_t id = HeaderId(message);
    auto makeBuffer = [&] {
        ReadSteamBuff* b = ByteStreamBuff::CreateReadStreamBuff(message._eventData);
        b->protodata = message._proto;
        if (id != 0) b->SetID(id);
        b->SetType(type);
        return b;
    };
    if (sockets && sockets->IsNeedHandleMessageToLua(type)) {
        DispatchBuffer buffer(makeBuffer());
        NetScriptCalls::TranspondServerMessage(type, buffer.Id());
        return;
    }
    auto it = processer._netMessage_EventList.find(type);
    if (it == processer._netMessage_EventList.end()) return;
    // Held, not copied: a handler that changes this list gets a copy of its own (Writable).
    const std::shared_ptr<const NetMessageProcesser::HandlerList> handlers = it->second;
    DispatchBuffer buffer(makeBuffer());
    for (const auto& h : *handlers) h(buffer.get());
    if (sockets && sockets->IsNeedHandleMessageToLua2(type))
        NetScriptCalls::TranspondServerMessage(type, buffer.Id());
}
