#pragma once
// Lays a report template out over a result set into a page document.
//
// Rows come in the set's current order (visible rows only; nothing is
// sorted here). A group breaks when one of its keys changes, and every group
// inside it breaks with it: footers innermost first, with the last row of the
// group current, then headers outermost first. Bands never split: a band that
// does not fit opens a new page (page footer, page header, column header).
// A value left out as a repeat prints again after a group break and at the
// top of a page. The set's record pointer is put back afterwards.
//
// Expressions see the data's fields, every alias of the data scope, the
// public variables, `_pageno` and each calculation by its name.

#include "platform/core/io_result.h"
#include "platform/report/report_design.h"
#include "platform/report/report_document.h"
#include "platform/value/value.h"

namespace tav {

class DataScope;
class ExprVariables;

struct ReportLayoutOptions {
    //! Variables seen before the public ones (a form's, a routine's); may be null.
    ExprVariables *variables = nullptr;
};

// The pages of `design` over its data in `scope`: the set named by the
// template's alias, else the scope's selected set. Fails with the reason
// (no data, a missing picture, an expression that fails on a row).
IoResult<ReportDocument> layoutReport(const ReportDesign &design, DataScope &scope, const ReportLayoutOptions &options = {});

//! A value as a report prints it without a mask: text without its trailing
//! blanks, dates yyyy.mm.dd, numbers plain, null as nothing.
QString reportValueText(const Value &value);

}  // namespace tav
