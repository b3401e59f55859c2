#pragma once

#include "data/Document.h"

// Tells two records apart that look alike but describe different works: a
// series of one year (parts, volumes, numbered reports) shares its title
// words, its authors and its year, and differs in its numbers only. Every
// duplicate check asks it before it takes two records for one work.
class WorkIdentity
{
public:
    // True when a number in their titles, their volume, issue, pages, DOI
    // or ISBN differ. A value that one of them lacks is no difference;
    // pages compare by their numbers ("pp. 1-10" and "1–10" are the same),
    // DOIs without regard to letter case, ISBNs in their 13-digit form.
    static bool differentWorks(const Document::Pointer &a, const Document::Pointer &b);
};
