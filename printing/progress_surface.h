#pragma once

#include <functional>

#include "printing/forwarding_surface.h"

// Passes every call on to another surface and tells onPage of each page finished, so a long
// job can show how far it got without the layouts knowing. When onPage answers false the job
// is cancelled: the NewPage throws JobFailure, which ends the document with the pages done.
class ProgressSurface : public ForwardingSurface
{
public:
    ProgressSurface(PrintSurface& inner, std::function<bool(int pagesDone)> onPage);

    int pagesDone() const { return m_pages; }

    void NewPage() override;

private:
    std::function<bool(int)> m_onPage;
    int m_pages = 0;
};
