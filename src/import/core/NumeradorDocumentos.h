#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The generated document numbers of the work table, kept in memory for an import run:
// per withholding code, the greatest NUM_DOC_R made only of digits. The run seeds it
// once from the table and tells it every row it saves, so the next number is the one
// the table itself would give, without asking it for every line.
class NumeradorDocumentos {
public:
    void fija(int tipRetencion, std::int64_t mayor) { mayor_[tipRetencion] = mayor; }
    // The number a person without document gets next in that register ("00000001"...).
    std::string siguiente(int tipRetencion) const;
    // A row of that register with that number was saved.
    void registra(int tipRetencion, std::string_view numDoc);

private:
    std::map<int, std::int64_t> mayor_;
};
