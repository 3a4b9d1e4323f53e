#pragma once

class ModelNode;

// A link shared by a model tree and the effects placed on it, so that an effect can outlive the model
// safely: when the model goes, the link stops naming it, and the link itself goes once no effect holds
// it.
struct EffectLink {
    ModelNode* node = nullptr;
    int count = 0; // effects holding the link

    EffectLink() = default;
    EffectLink(ModelNode* n, int c) : node(n), count(c) {}
    EffectLink(const EffectLink&) = delete;
    EffectLink& operator=(const EffectLink&) = delete;

    // The node goes away.
    void Detach() { node = nullptr; }
    // Frees the link when no effect holds it and it names no node; nothing otherwise.
    void Release()
    {
        if (count == 0 && !node) delete this;
    }
};
