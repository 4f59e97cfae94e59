' A script host's view of the component: creates XOstrelHeader_Check.CCheck by its ProgID and
' calls ShowMe, Werte and CloseMe, once with literals and once with script variables (which the
' script host passes by reference as Variants). Wine's cscript ends with 0 even after a script
' error, so every call is checked here and the last line says the script ran to its end.
' Usage: cscript CCheck.vbs PICTURE-FOLDER
Option Explicit
On Error Resume Next

Sub Expect(what)
    If Err.Number <> 0 Then
        WScript.Echo "FAILED: " & what & ": error " & Err.Number & " " & Err.Description
        WScript.Quit 1
    End If
End Sub

Sub Require(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        WScript.Quit 1
    End If
End Sub

Dim kit, names
Set kit = CreateObject("HmiKitLib.KitVariables")
Expect "create HmiKitLib.KitVariables"
kit.SetVariable "parameter<.aufloesung>", 1280
kit.SetVariable "Ch-1.param_client<.arabisch>", 0
kit.SetVariable "Ch1.M1_T_status<.mM1_st_check_aktuell>", 5
kit.SetVariable "Ch1.M1_T_status<.mM1_st_check_ausloeser>", 1
Expect "set the variables"
Set names = CreateObject("HmiKitLib.KitFileNames")
names.SetFolder WScript.Arguments(0)
Expect "set the picture folder"

Dim check, reads
Set check = CreateObject("XOstrelHeader_Check.CCheck")
Expect "create XOstrelHeader_Check.CCheck"

' Literals. Each refresh reads the two status words.
reads = kit.ReadCount
check.ShowMe 900, 700, 3, 1, "M1"
Expect "ShowMe with literals"
Require kit.ReadCount >= reads + 2, "ShowMe read no status words"
check.Werte 900, 700, 3, 1, "M1"
Expect "Werte with literals"
check.CloseMe
Expect "CloseMe"

' Variables: they come back unchanged, in their own types.
Dim x, y, fault, machine, prefix
x = 900 : y = 700 : fault = 3 : machine = 1 : prefix = "M1"
reads = kit.ReadCount
check.ShowMe x, y, fault, machine, prefix
Expect "ShowMe with variables"
Require kit.ReadCount >= reads + 2, "ShowMe with variables read no status words"
check.Werte x, y, fault, machine, prefix
Expect "Werte with variables"
check.CloseMe
Expect "CloseMe after variables"
Require x = 900 And y = 700 And fault = 3 And machine = 1 And prefix = "M1", _
      "the arguments changed: " & x & " " & y & " " & fault & " " & machine & " " & prefix
Require TypeName(x) = "Integer" And TypeName(prefix) = "String", _
      "the arguments changed their types: " & TypeName(x) & " " & TypeName(prefix)

' A variable of another type is coerced to the declared one and keeps its own type.
Dim wide, text
wide = CLng(900) : text = "700"
check.Werte wide, text, fault, machine, prefix
Expect "Werte with a Long and a numeric String"
check.CloseMe
Require TypeName(wide) = "Long" And wide = 900, "a Long argument came back as " & TypeName(wide) & " " & wide
Require TypeName(text) = "String" And text = "700", "a String argument came back as " & TypeName(text) & " " & text

' What does not convert is the platform's type mismatch.
text = "no number"
check.Werte 900, text, fault, machine, prefix
Require Err.Number = 13, "a text that is no number gave error " & Err.Number & " instead of 13"
Err.Clear

WScript.Echo "CCheck script: ran to its end"
WScript.Quit 0
