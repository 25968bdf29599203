#pragma once

#include <QString>

class MessageService;

// Where a label job stopped part-way, and why: at label `label` (1 the first) of the `total`
// the job holds (0 when that is not known). The job's first `labelsOut` labels went out whole
// before it stopped (none, when what was drawn could not be handed over). The layouts report
// it; the job that called them decides what becomes of its consignments.
struct LabelJobStop {
    int label = 1;
    int total = 0;
    QString reason;
    int labelsOut = 0;

    // "Printing stopped at label 7 of 40: <reason>."
    QString message() const;
    bool operator==(const LabelJobStop&) const = default;
};

// Tells the user where and why a label job stopped.
void tellLabelJobStopped(MessageService& messages, const LabelJobStop& stop);

// The labels a job file holds: its whole records.
int countLabels(const QString& jobPath);
