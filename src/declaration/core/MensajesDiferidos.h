#pragma once

#include "MessageService.h"

#include <vector>

// A message service that keeps the boxes asked of it (each answered with its default
// button) to show them later through another service: a save collects the boxes of the
// checks it runs inside its transaction and shows them once the transaction is over.
class MensajesDiferidos final : public MessageService {
public:
    using MessageService::show;
    int show(const MessageBoxRequest& request) override
    {
        pendientes_.push_back(request);
        return request.defaultAnswer();
    }
    void muestra(MessageService& destino)
    {
        for (const auto& box : pendientes_) destino.show(box);
        pendientes_.clear();
    }
    const std::vector<MessageBoxRequest>& pendientes() const { return pendientes_; }

private:
    std::vector<MessageBoxRequest> pendientes_;
};
