#pragma once

#include "report/Model.h"

#include <QByteArray>
#include <QString>

namespace report {

// The template file format: XML, one element per line, only the attributes that differ from
// their defaults, so a template loaded and saved comes back byte for byte.
//
//   <report version="1" name="...">
//    <page paper="Custom" width="145" height="210" orientation="landscape" left="5" .../>
//    <script>Memo16.visible:=false;</script>
//    <band type="MasterData" name="MasterData1" height="6" dataset="piece_temp1" filter="..."
//          can-grow="true" keep-together="true" start-new-page="true" repeat="true" split="true">
//     <text name="Memo1" left="0" top="0" width="20" height="5" text="[piece_temp1.&quot;QTE&quot;]"
//           format="0.00" font="DejaVu Sans" size="9" bold="true" italic="true" underline="true"
//           color="#000080" fill="#d9d9d9" frame="ltrb" frame-width="0.3" frame-color="#000000"
//           halign="right" valign="center" wrap="false" visible="false" can-grow="true" stretch="true"/>
//     <picture ... file="logo.png" keep-aspect="false"/>  <line ... line-width="0.5" line-color="..."/>
//     <rect .../>  <richtext ... text="&lt;b&gt;...&lt;/b&gt;"/>
//    </band>
//   </report>
class TemplateXml {
public:
    static QByteArray write(const ReportTemplate& report);
    // Replaces `report` on success; on failure leaves it untouched and gives a French message.
    static bool read(const QByteArray& xml, ReportTemplate& report, QString* error = nullptr);

    static bool load(const QString& path, ReportTemplate& report, QString* error = nullptr);
    static bool save(const QString& path, const ReportTemplate& report, QString* error = nullptr);
};

} // namespace report
