#pragma once
// Report template files: our own XML, one UTF-8 file under the template's
// name (`partner.frx`). The reader refuses a file in another format, or with
// a fault, with a message naming the file, the line and the column.
//
//   <report version="1">
//     <page width="595.3" height="841.9" orientation="portrait|landscape"
//           left="28" top="28" right="28" bottom="28"/>       points; all optional
//     <data alias="q1"/>                                      '' or absent: the selected set
//     <calc name="osszeg" kind="count|sum|average|minimum|maximum|stddev|variance"
//           expr="q1.ertek" reset="report|page|group" group="varos"/>
//     <group name="varos" newpage="0|1" resetpage="0|1">       outermost first
//       <key expr="q1.varos"/>...
//       <header height="14">ITEMS</header>  <footer height="14">ITEMS</footer>
//     </group>
//     <title|pageheader|columnheader|detail|pagefooter|summary height="14">ITEMS</...>
//   </report>
//
// ITEMS, each with x y w h (points, x from the left margin, y from the band's top):
//   <text font="Arial" size="10" bold="1" italic="1" underline="1" strike="1"
//         align="left|right|center" printwhen="expr" stretch="1">the text</text>
//   <field expr="..." mask="#99,999,999" norepeat="1" (and the text attributes)/>
//   <image file="logo.png"/> or <image expr="q1.kep"/>   a file only beside the template
//   <line pen="0.5"/>  <box pen="0.5"/>

#include "platform/core/io_result.h"
#include "platform/report/report_design.h"

#include <QByteArray>
#include <QString>

namespace tav {

inline constexpr int kReportTemplateVersion = 1;

// Reads a template from `bytes`; `fileName` names it in messages, and its
// folder becomes the design's folder. Every expression is compiled, so a
// template that reads is one whose expressions parse.
IoResult<ReportDesign> readReportTemplate(const QByteArray &bytes, const QString &fileName);
// Reads the template file at `path`.
IoResult<ReportDesign> readReportFile(const QString &path);
// The template's text; readReportTemplate() gives the same design back.
QByteArray writeReportTemplate(const ReportDesign &design);

}  // namespace tav
