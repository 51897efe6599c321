#pragma once
// The message hub: one processor per socket index (0 gate, 1 battle) holding that socket's
// native handlers by message type and its queue of received messages, plus the game-logic
// events that any thread queues for the main thread. Once per updating frame the main thread's
// pass (OnUpdate) delivers, under the hub lock: the queued events first, then each socket's
// queue in registration order, oldest first.
//
// Handler lists: adding appends; removing takes out the last entry equal to the given handler
// (same target and operation); a type is removed with its last handler. Every operation runs
// under the hub lock, a re-entrant lock, so handlers running inside the dispatch may register
// and remove handlers on the same thread. A dispatch calls the list as it stood when the message
// came up: each list is shared, copied only when it is changed while a dispatch holds it, so a
// steady stream of messages copies nothing.
#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/RingQueue.h"
#include "core/Singleton.h"
#include "engine/HandOffQueue.h"
#include "net/MessageCallbacks.h"
#include "net/sSocketData.h"

enum class eGameLogicEventType : int {
    LobbyServerConnectResult = 0,
    GameServerConnectResult = 1,
    SocketConnectResultMsg = 2,
    UpdateDynamicCulling = 1000,
    ChangeModeTexture = 1001,
};

struct sEvent_GameLogicData {
    eGameLogicEventType _eventType = eGameLogicEventType::LobbyServerConnectResult;
    std::any _eventData;
};

class MessageCenter : public Singleton<MessageCenter> {
public:
    class NetMessageProcesser {
    public:
        void Add(int type, const Callback_NetMessage_Handle& handler);
        void Remove(int type, const Callback_NetMessage_Handle& handler);
        bool HasHandlers(int type) const { return _netMessage_EventList.count(type) != 0; }

        using HandlerList = std::vector<Callback_NetMessage_Handle>;
        // Never null and never empty: a type goes with its last handler.
        std::unordered_map<int, std::shared_ptr<HandlerList>> _netMessage_EventList;
        RingQueue<sEvent_NetMessageData> _netMessageDataQueue;
    };

    // Adds an empty processor for a socket index. An index that already has one keeps it, with
    // its handlers.
    void RegNetMessageProcesser(int index);
    // Ignored when the index has no processor.
    void addObsever(int type, const Callback_NetMessage_Handle& handler, int index);
    // Ignored when the index or the type has no entry.
    void removeObserver(int type, const Callback_NetMessage_Handle& handler, int index);

    // The processor of an index, or null. Only under the hub lock or on the main thread.
    NetMessageProcesser* GetProcesser(int index);
    // A copy of the handler list of a type on a socket (empty when there is none).
    std::vector<Callback_NetMessage_Handle> GetNetMessageHandlers(int index, int type);

    // Appends a received message to the queue of a socket index (dropped without a processor).
    // Receive threads and the replay player call it; takes the hub lock.
    static void PostMessage(sEvent_NetMessageData event, int index);
    // Messages waiting in a socket's queue.
    size_t QueuedCount(int index);

    void addListener(eGameLogicEventType type, const Callback_GameLogic_Handle& handler);
    void removeListener(eGameLogicEventType type, const Callback_GameLogic_Handle& handler);
    // Queues an event for the next pass; the way every thread hands a notice to the main thread.
    void SendGameLogicEvent(eGameLogicEventType type, std::any data);
    // Calls the type's listeners at once on the calling thread.
    void PostEvent(eGameLogicEventType type, const std::any& data);

    // The pass. An exception from a listener, a handler or the scripts ends it at once: the lock
    // is released, the message being handled is lost (its buffer closed), the rest stay queued.
    void OnUpdate(float deltaTime) override;

    // Consulted after each dispatched message: 0 or 1 let each queue yield one message per pass;
    // -1 or 2 and more drain every queue.
    static inline int _maxprocesstimes = 25;

    // The hub lock, held by posting, by registration and for the whole dispatch.
    static std::recursive_mutex& lockobj() { return s_lock; }

private:
    friend class Singleton<MessageCenter>;
    MessageCenter() = default;

    void DispatchOne(int index, NetMessageProcesser& processer, sEvent_NetMessageData& message);
    void DeliverEvent(const sEvent_GameLogicData& ev);

    // Processors in registration order.
    std::vector<std::pair<int, std::unique_ptr<NetMessageProcesser>>> _netMessageProcessers;
    std::map<eGameLogicEventType, std::vector<Callback_GameLogic_Handle>> _gameLogic_EventList;
    // Queued by any thread, delivered by the pass; `_eventBatch` is the pass's batch in hand.
    HandOffQueue<sEvent_GameLogicData> _gameLogicDataQueue;
    std::vector<sEvent_GameLogicData> _eventBatch;

    static inline std::recursive_mutex s_lock;
};
